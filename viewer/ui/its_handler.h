// The browser's "its:" handler: serves the objects of the viewer's help file through chmlib.
#pragma once

#include <mutex>
#include <string>

#include <wx/webview.h>

#include "viewer/chm/help_file.h"

class CItsHandler : public wxWebViewHandler {
public:
    // helpFilePath: the located help file; addresses naming another file are refused.
    explicit CItsHandler(std::string helpFilePath);
    wxFSFile* GetFile(const wxString& uri) override;

    // The object an address names, with its MIME type; false when the address is not one of
    // this help file's objects. Used by GetFile.
    bool Serve(const std::string& uri, std::string* bytes, std::string* mimeType);
    // Serves another help file from now on (the window opened it).
    void SetHelpFile(const std::string& helpFilePath);

private:
    std::string path_;
    std::mutex mutex_;
    viewer::HelpFile file_;  // opened on the first request, kept for the run
};
