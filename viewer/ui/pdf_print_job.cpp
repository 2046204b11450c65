// CPdfPrintJob: one part of the document at a time into the web view and into a PDF, then the join.
#include "viewer/ui/pdf_print_job.h"

#include <wx/utils.h>
#include <wx/weakref.h>

#include "platform/file.h"
#include "viewer/chm/locator.h"
#include "viewer/ui/web_native.h"

namespace {

// How long one part may take to load: a loaded machine lays out a part of kPrintPartBytes in
// seconds.
constexpr int kPartLoadWaitMs = 120000;

}  // namespace

CPdfPrintJob::CPdfPrintJob(wxWebView* view, std::string baseUrl, std::vector<std::string> parts, std::string pdfPath,
                           std::function<void(bool)> done)
    : view_(view), baseUrl_(std::move(baseUrl)), parts_(std::move(parts)), pdfPath_(std::move(pdfPath)),
      done_(std::move(done)), partWait_(this) {
    // A part that does not load (a browser that loads nothing) ends the job instead of holding it.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Finish(false); });
}

CPdfPrintJob::~CPdfPrintJob() {
    if (view_) view_->Unbind(wxEVT_WEBVIEW_LOADED, &CPdfPrintJob::OnLoaded, this);
    RemoveParts();
}

void CPdfPrintJob::RemoveParts() {
    for (const std::string& path : partPaths_) (void)platform::RemoveFile(path);
    partPaths_.clear();
}

void CPdfPrintJob::Start() {
    if (parts_.empty() || replacement_.Begin(pdfPath_) != platform::kOk) {
        Finish(false);
        return;
    }
    // One part alone is printed into the new content itself.
    if (parts_.size() == 1) partPaths_ = {replacement_.ContentPath()};
    else
        for (std::size_t i = 0; i < parts_.size(); ++i)
            partPaths_.push_back(replacement_.ContentPath() + "." + std::to_string(i) + ".pdf");
    view_->Bind(wxEVT_WEBVIEW_LOADED, &CPdfPrintJob::OnLoaded, this);
    LoadPart();
}

void CPdfPrintJob::LoadPart() {
    loading_ = true;
    partWait_.StartOnce(kPartLoadWaitMs);
    view_->SetPage(wxString::FromUTF8(parts_[next_]), wxString::FromUTF8(baseUrl_));
    // The part's text is in the page engine now.
    std::string().swap(parts_[next_]);
}

void CPdfPrintJob::OnLoaded(wxWebViewEvent& event) {
    event.Skip();
    // The browser hands the address over percent-encoded (a blank in the help file's path is "%20").
    if (!loading_ || viewer::PercentDecode(event.GetURL().utf8_string()) != baseUrl_) return;
    loading_ = false;
    partWait_.Stop();
    // Printed once the load has been handled everywhere.
    CallAfter([this] {
        const std::string target = partPaths_[next_];
        // The print operation may end after the job has gone (the window closed meanwhile).
        wxWeakRef<CPdfPrintJob> self(this);
        PrintToPdf(view_->GetNativeBackend(), target, [self](bool ok) {
            if (self) self->CallAfter([job = self.get(), ok] { job->Printed(ok); });
        });
    });
}

void CPdfPrintJob::Printed(bool ok) {
    if (!ok) {
        Finish(false);
        return;
    }
    if (++next_ < parts_.size()) {
        LoadPart();
        return;
    }
    if (parts_.size() > 1) {
        const bool joined = JoinPdfFiles(partPaths_, replacement_.ContentPath());
        RemoveParts();
        if (!joined) {
            Finish(false);
            return;
        }
    } else {
        partPaths_.clear();  // the new content itself
    }
    Finish(replacement_.Commit() == platform::kOk);
}

void CPdfPrintJob::Finish(bool ok) {
    if (finished_) return;
    finished_ = true;
    partWait_.Stop();
    if (parts_.size() > 1) RemoveParts();
    else partPaths_.clear();
    if (!ok) replacement_.Abandon();
    if (view_) view_->Unbind(wxEVT_WEBVIEW_LOADED, &CPdfPrintJob::OnLoaded, this);
    if (done_) done_(ok);
}

bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& out) {
    std::vector<wxString> words{"pdfunite"};
    for (const std::string& p : parts) words.push_back(wxString::FromUTF8(p));
    words.push_back(wxString::FromUTF8(out));
    std::vector<const wchar_t*> argv;
    for (const wxString& w : words) argv.push_back(w.wc_str());
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS) == 0;
}
