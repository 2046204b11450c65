// CPdfPrintJob: print-all into one PDF file, part after part through the web view, then joined.
//
// A page engine that lays out a whole large help file at once grows to gigabytes and takes
// ages; one part of the combined document at a time stays small. Each part is printed into a
// file of its own beside the target, the parts are joined in order into the target's new
// content (pdfunite), and only that is swapped in: the target holds its old content until the
// whole PDF is there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include "platform/fileops.h"

class CPdfPrintJob : public wxEvtHandler {
public:
    // baseUrl: the address the parts are written under (their relative links resolve there).
    // done(true) once pdfPath holds every part; done(false) when a part or the join failed
    // (pdfPath unchanged then). done may destroy the job.
    CPdfPrintJob(wxWebView* view, std::string baseUrl, std::vector<std::string> parts, std::string pdfPath,
                 std::function<void(bool)> done);
    ~CPdfPrintJob() override;

    void Start();

private:
    void LoadPart();
    void OnLoaded(wxWebViewEvent& event);
    void Printed(bool ok);
    void Finish(bool ok);
    void RemoveParts();

    wxWebView* view_;
    std::string baseUrl_;
    std::vector<std::string> parts_;
    std::string pdfPath_;
    std::function<void(bool)> done_;
    wxTimer partWait_;  // how long a part may take to load
    platform::ReplacementFile replacement_;
    std::vector<std::string> partPaths_;  // where each part is printed
    std::size_t next_ = 0;
    bool loading_ = false;
    bool finished_ = false;
};

// Joins PDF files in order into out (pdfunite of poppler-utils); false when that fails.
[[nodiscard]] bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& out);
