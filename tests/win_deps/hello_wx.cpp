// A static wxMSW program over every library of the Windows build's cache: it opens a frame with an HTML
// page, makes and reads a ZIP archive in memory, parses XML and asks chmlib for a file that is not there.
// Exit status 0 when all of it worked; 1 a library failed, 2 to 4 the window, its HTML pane or the page is missing.
#include <chm_lib.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/wx.h>
#include <zip.h>

#include <cstring>
#include <pugixml.hpp>

namespace {

bool ZipRoundTrip() {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return false;
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    static const char kText[] = "Hallo aus dem Archiv";
    zip_source_t* member = archive ? zip_source_buffer(archive, kText, sizeof kText - 1, 0) : nullptr;
    bool ok = member && zip_file_add(archive, "gruss.txt", member, 0) == 0 &&
              zip_set_file_compression(archive, 0, ZIP_CM_DEFLATE, 9) == 0 && zip_close(archive) == 0;
    if (!ok) {
        if (archive) zip_discard(archive);
        zip_source_free(buffer);
        return false;
    }
    zip_t* reader = zip_open_from_source(buffer, ZIP_RDONLY, &error);
    char read[64] = {};
    zip_file_t* file = reader ? zip_fopen(reader, "gruss.txt", 0) : nullptr;
    ok = file && zip_fread(file, read, sizeof read) == static_cast<zip_int64_t>(sizeof kText - 1) &&
         std::memcmp(read, kText, sizeof kText - 1) == 0;
    if (file) zip_fclose(file);
    if (reader) zip_discard(reader);
    else zip_source_free(buffer);
    return ok;
}

bool XmlParses() {
    pugi::xml_document document;
    return document.load_string("<QZ><A wert=\"1\"/></QZ>") && document.child("QZ").child("A").attribute("wert").as_int() == 1;
}

bool ChmRefusesMissingFile() { return chm_open("Z:\\nicht\\da.chm") == nullptr; }

class HelloApp : public wxApp {
public:
    bool OnInit() override {
        if (!ZipRoundTrip() || !XmlParses() || !ChmRefusesMissingFile()) {
            status_ = 1;
            return false;
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "QzPatch win-deps");
        auto* html = new wxHtmlWindow(frame);
        html->SetPage("<html><body><h1>Hallo</h1><p>wxMSW statisch</p></body></html>");
        frame->Show();
        // A window the system really made, with the page laid out in it.
        if (!frame->GetHWND()) status_ = 2;
        else if (!html->GetHWND()) status_ = 3;
        else if (!html->ToText().Contains("Hallo")) status_ = 4;
        // Leaves the message loop as soon as it runs.
        CallAfter([frame] { frame->Close(true); });
        return true;
    }
    int OnExit() override { return status_; }
    int OnRun() override {
        const int result = wxApp::OnRun();
        return status_ != 0 ? status_ : result;
    }

private:
    int status_ = 0;
};

}  // namespace

wxIMPLEMENT_APP(HelloApp);
