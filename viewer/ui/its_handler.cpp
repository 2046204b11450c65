// CItsHandler: "its:<help file>::<object>" to the object's bytes.
#include "viewer/ui/its_handler.h"

#include <wx/filesys.h>
#include <wx/mstream.h>

#include "platform/file.h"
#include "viewer/chm/locator.h"

CItsHandler::CItsHandler(std::string helpFilePath) : wxWebViewHandler("its"), path_(std::move(helpFilePath)) {}

void CItsHandler::SetHelpFile(const std::string& helpFilePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    file_.Close();
    path_ = helpFilePath;
}

bool CItsHandler::Serve(const std::string& uri, std::string* bytes, std::string* mimeType) {
    viewer::ItsAddress address;
    if (!viewer::ParseItsUrl(uri, &address)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!address.helpFile.empty() && address.helpFile != path_) return false;
    if (address.helpFile.empty()) {
        // A relative address in a page whose topic path has no folder ("its:/h/x.chm::a.html")
        // resolves into the help file's folder: what follows that folder is the object.
        const std::string folder = platform::FolderPart(path_);
        if (!folder.empty() && address.object.compare(0, folder.size(), folder) == 0)
            address.object = "/" + address.object.substr(folder.size());
    }
    if (!file_.IsOpen() && !file_.Open(path_)) return false;
    if (!file_.ReadObject(address.object, bytes)) return false;
    *mimeType = viewer::MimeTypeOf(address.object);
    return true;
}

namespace {

// What the pane shows for a topic the help file lacks (the browser's own page would be English).
std::string MissingTopicPage(const std::string& object) {
    std::string shown;
    for (const char c : object) {
        if (c == '<') shown += "&lt;";
        else if (c == '>') shown += "&gt;";
        else if (c == '&') shown += "&amp;";
        else shown += c;
    }
    return "<html><head><meta charset=\"utf-8\"><title>Thema nicht gefunden</title></head><body>"
           "<h2>Thema nicht gefunden</h2><p>Das Thema \u201E" +
           shown + "\u201C ist in dieser Hilfe-Datei nicht enthalten.</p></body></html>";
}

}  // namespace

wxFSFile* CItsHandler::GetFile(const wxString& uri) {
    std::string bytes, mime;
    if (!Serve(uri.utf8_string(), &bytes, &mime)) {
        // Pictures and style sheets that are missing stay missing; a missing page is said so.
        viewer::ItsAddress address;
        if (!viewer::ParseItsUrl(uri.utf8_string(), &address) || viewer::MimeTypeOf(address.object) != "text/html")
            return nullptr;
        bytes = MissingTopicPage(address.object);
        mime = "text/html";
    }
    // A memory input stream made from a pointer only borrows it; made from an output stream it
    // keeps a copy of its own, which the file frees.
    wxMemoryOutputStream copy;
    copy.Write(bytes.data(), bytes.size());
    auto* stream = new wxMemoryInputStream(copy);
    return new wxFSFile(stream, uri, wxString::FromUTF8(mime), wxEmptyString, wxDateTime::Now());
}
