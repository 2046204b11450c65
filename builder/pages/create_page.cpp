// The create page.
#include "builder/pages/create_page.h"

#include <cstdio>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/statline.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "builder/document/message_boxes.h"
#include "builder/pages/page_rules.h"
#include "layout/wx/accessible_overlay.h"
#include "platform/shell.h"

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The status list's one column, wide enough for the longest line.
constexpr int kStatusColumnWidth = 1800;
// Waiting events are handled at most this often while the pipeline works; more often
// would only slow the build down.
constexpr long kDispatchIntervalMs = 40;

}  // namespace

// The step bar: a gauge whose range may exceed what the gauge holds.
class CPatchErstellen::GaugeBar : public delta::ProgressBar {
public:
    // Both pointers are borrowed: the page owns this bar, and the gauge is a child window of the
    // page.
    GaugeBar(wxGauge* gauge, CPatchErstellen* page) : gauge_(gauge), page_(page) {}
    void SetRange(std::int32_t low, std::int32_t high) override {
        low_ = low;
        // Keeps the range at least 1 wide, because SetPosition divides by it: SetRange(5, 5)
        // becomes 5 to 6.
        high_ = high > low ? high : low + 1;
        gauge_->SetRange(kSteps);
        gauge_->SetValue(0);
        // Has to follow the gauge back to 0; with an old value here SetPosition could take the
        // next step for already shown.
        shown_ = 0;
    }
    void SetPosition(std::int32_t position) override {
        // Worked out in 64 bits since the product outgrows 32: in a range of 0 to 4,000,000,
        // position 3,000,000 gives 3,000,000,000 / 4,000,000 = step 750.
        const std::int64_t span = static_cast<std::int64_t>(high_) - low_;
        std::int64_t step = (static_cast<std::int64_t>(position) - low_) * kSteps / span;
        // Positions outside the range stop at the ends of the gauge.
        if (step < 0) step = 0;
        if (step > kSteps) step = kSteps;
        // Many positions fall on the same step, so the gauge is touched only when the step
        // changes. Events are dispatched either way, which keeps the window alive during long
        // steps.
        if (step != shown_) {
            shown_ = static_cast<int>(step);
            gauge_->SetValue(shown_);
        }
        page_->DispatchEvents();
    }
    void DispatchEvents() override { page_->DispatchEvents(); }

private:
    static constexpr int kSteps = 1000;
    wxGauge* gauge_;
    CPatchErstellen* page_;
    std::int32_t low_ = 0;
    std::int32_t high_ = 100;
    int shown_ = 0;
};

CPatchErstellen::CPatchErstellen(wxWindow* parent, pages::PageContext context)
    : CPropertyPageLayout(parent, 104), context_(std::move(context)) {
    status_ = new wxListCtrl(this, IDC_STATUS, wxDefaultPosition, wxSize(300, 150),
                             wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    status_->AppendColumn(U("Status"), wxLIST_FORMAT_LEFT, kStatusColumnWidth);
    stepGauge_ = new wxGauge(this, IDC_STEP_BAR, 100, wxDefaultPosition, wxSize(200, 14), wxGA_SMOOTH);
    overallGauge_ = new wxGauge(this, IDC_OVERALL_BAR, 100, wxDefaultPosition, wxSize(200, 14), wxGA_SMOOTH);
    // The buttons need no member: the page owns them as child windows, and the layout and the
    // event bindings find them by id.
    new wxButton(this, IDC_BUILD, U("Erstellen"));
    new wxButton(this, IDC_EXPLORER, U("Explorer"));
    stepBar_ = std::make_unique<GaugeBar>(stepGauge_, this);
    layout_wx::NameControl(status_, U("Status"));
    statusAccess_ = std::make_unique<layout_wx::ListOverlay>(status_, U("Status"));
    layout_wx::NameControl(stepGauge_, U("Fortschritt des Schritts"));
    layout_wx::NameControl(overallGauge_, U("Fortschritt insgesamt"));

    const layout::Margins margins{5, 5, 5, 5};
    BeginGroup(layout::Orientation::Column, &margins);
      AddControl(IDC_STATUS);
      AddLine();
      BeginGroup(layout::Orientation::Row);
        BeginGroup(layout::Orientation::Column);
          AddControl(IDC_STEP_BAR, layout::kSizeFixedHeight);
          AddSpace(2);
          AddControl(IDC_OVERALL_BAR, layout::kSizeFixedHeight);
        EndGroup();
        AddSpace(10);
        AddControl(IDC_BUILD, layout::kSizeFixed);
        AddControl(IDC_EXPLORER, layout::kSizeFixed);
      EndGroup();
    EndGroup(&margins);

    pipeline::PipelineSettings settings;
    settings.programFolder = context_.places.programFolder;
    // Set only for a redirected work folder; otherwise the settings keep their default.
    if (context_.places.redirected) settings.userWorkFolder = context_.places.workFolder;
    settings.libraryCandidates = context_.libraryCandidates;
    // 0 means that no resource was named, and the default id stays.
    if (context_.patcherResourceId != 0) settings.patcherResourceId = context_.patcherResourceId;
    // The pipeline reports back to this page as its front end, so it is made after the list,
    // gauges and step bar those calls use.
    pipeline_ = std::make_unique<pipeline::BuildPipeline>(*this, settings);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { (void)BuildPatch(); }, IDC_BUILD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenBuildFolder(); }, IDC_EXPLORER);
    // Escape counts wherever the keyboard focus is in the main window.
    if (wxWindow* top = wxGetTopLevelParent(this)) top->Bind(wxEVT_CHAR_HOOK, &CPatchErstellen::OnCharHook, this);
}

CPatchErstellen::~CPatchErstellen() {
    // Without this the main window would go on calling a page that no longer exists.
    if (wxWindow* top = wxGetTopLevelParent(this)) top->Unbind(wxEVT_CHAR_HOOK, &CPatchErstellen::OnCharHook, this);
    // The pipeline talks to this page while it goes.
    pipeline_.reset();
}

pipeline::BuildResult CPatchErstellen::BuildPatch() {
    if (!document_) return pipeline::BuildResult::kFailed;
    // An Escape remembered from before must not cancel the build that starts now.
    escapeSeen_ = false;
    const project::Project project = document_->ProjectForBuild();
    // Worked out before the build, so the target is known even if the build fails.
    lastSaveTarget_ = pipeline_->SaveTargetFor(project);
    // Events are handled while a build runs, so this method can be entered again from the button.
    // The running pipeline must not be prepared a second time then.
    if (!pipeline_->IsRunning() && context_.prepareBuild) context_.prepareBuild(*pipeline_);
    return pipeline_->BuildPatch(project);
}

void CPatchErstellen::OpenBuildFolder() {
    if (!document_) return;
    const std::string folder =
        pages::BuildFolderWithoutSeparator(context_.places.workFolder, document_->ProjectForBuild());
    // The file manager is started only for a folder that exists; a missing folder and a failed
    // start end in the same message.
    if (!wxDirExists(U(folder)) || !platform::ExploreFolder(folder))
        (void)document::BuilderMessage("Verzeichnis ließ sich nicht öffnen?");
}

delta::ProgressBar& CPatchErstellen::StepBar() { return *stepBar_; }

void CPatchErstellen::ClearStatus() { status_->DeleteAllItems(); }

void CPatchErstellen::AppendStatusLine(const std::string& line) {
    if (context_.echoStatusLines) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        // Flushed line by line, so a program reading the output follows the build as it goes.
        std::fflush(stdout);
    }
    const long row = status_->InsertItem(status_->GetItemCount(), U(line));
    status_->EnsureVisible(row);
    lastDispatchMs_ = 0;  // every line is shown at once
    DispatchEvents();
}

void CPatchErstellen::SetOverallRange(int low, int high) { overallGauge_->SetRange(high - low); }

void CPatchErstellen::SetOverallPosition(int position) {
    overallGauge_->SetValue(position);
    // Clears the time of the last dispatch, which lets the next call through without waiting for
    // the interval.
    lastDispatchMs_ = 0;
    DispatchEvents();
}

void CPatchErstellen::DispatchEvents() {
    const long now = static_cast<long>(wxGetLocalTimeMillis().GetValue());
    // 0 means dispatch at once. Otherwise, with the last dispatch at 1000 ms, a call at 1030
    // returns and one at 1040 goes through.
    if (lastDispatchMs_ != 0 && now - lastDispatchMs_ < kDispatchIntervalMs) return;
    // Noted before the events run, so calls made from their handlers already meet the new
    // interval.
    lastDispatchMs_ = now;
    // With true, a yield inside a running yield returns quietly instead of raising an assertion.
    if (wxTheApp) wxTheApp->Yield(true);
}

// The pipeline asks this between its steps of work; OnCharHook supplies the press that was already
// released by then.
bool CPatchErstellen::CancelKeyPressed() {
    // The key may be down right now, or its press may have come with the last events.
    const bool pressed = escapeSeen_ || wxGetKeyState(WXK_ESCAPE);
    // Asking uses the remembered press up, so it is reported once. A key still held down is
    // reported again.
    escapeSeen_ = false;
    return pressed;
}

void CPatchErstellen::OnCharHook(wxKeyEvent& event) {
    // Escape is swallowed only during a build, where it means cancel. At other times it is passed
    // on like any other key and keeps its usual effect.
    if (event.GetKeyCode() == WXK_ESCAPE && pipeline_->IsRunning()) {
        escapeSeen_ = true;
        return;
    }
    event.Skip();
}

platform::BoxAnswer CPatchErstellen::ShowMessageBox(const platform::BoxRequest& request) {
    return platform::ShowMessageBox(request);
}

void CPatchErstellen::SetBusy(bool busy) {
    if (context_.setBusy) context_.setBusy(busy);
}

// The depth is 0 or 1, not a real count: true, true, false gives one begin and one end. A false
// without a true before it does nothing, so the cursor calls stay balanced.
void CPatchErstellen::SetWaitCursor(bool wait) {
    // The pipeline restores the hourglass after every box; only the outermost call counts.
    if (wait && waitDepth_ == 0) wxBeginBusyCursor();
    if (wait) waitDepth_ = 1;
    if (!wait && waitDepth_ > 0) {
        waitDepth_ = 0;
        wxEndBusyCursor();
    }
}
