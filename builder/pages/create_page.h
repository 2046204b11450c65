// CPatchErstellen: the page "Erstellen", the window's front end of the build pipeline: status list, two bars, Escape.
#pragma once

#include <memory>
#include <string>

#include "builder/document/qzpatchstd_doc.h"
#include "builder/pages/page_context.h"
#include "builder/pipeline/build_pipeline.h"
#include "builder/pipeline/front_end.h"
#include "layout/wx/property_sheet_layout.h"

class wxGauge;
namespace layout_wx {
class ListOverlay;
}
class wxListCtrl;

class CPatchErstellen : public CPropertyPageLayout, public pipeline::FrontEnd {
public:
    enum {
        IDC_STATUS = 1020,
        IDC_BUILD = 1021,
        IDC_EXPLORER = 1022,
        IDC_STEP_BAR = 1023,
        IDC_OVERALL_BAR = 1024,
    };

    CPatchErstellen(wxWindow* parent, pages::PageContext context);
    ~CPatchErstellen() override;

    void SetDocument(CQzPatchStdDoc* document) { document_ = document; }

    // The build of the current project ("Erstellen").
    pipeline::BuildResult BuildPatch();
    // Where the last build put (or would put) the patch program.
    std::string LastSaveTarget() const { return lastSaveTarget_; }
    // Opens the build folder with the desktop's file manager ("Explorer").
    void OpenBuildFolder();

    pipeline::BuildPipeline& Pipeline() { return *pipeline_; }
    wxListCtrl* StatusList() const { return status_; }
    wxGauge* StepGauge() const { return stepGauge_; }
    wxGauge* OverallGauge() const { return overallGauge_; }

    // --- pipeline::FrontEnd ---
    void ClearStatus() override;
    void AppendStatusLine(const std::string& line) override;
    delta::ProgressBar& StepBar() override;
    void SetOverallRange(int low, int high) override;
    void SetOverallPosition(int position) override;
    void DispatchEvents() override;
    bool CancelKeyPressed() override;
    platform::BoxAnswer ShowMessageBox(const platform::BoxRequest& request) override;
    void SetBusy(bool busy) override;
    void SetWaitCursor(bool wait) override;

private:
    class GaugeBar;
    void OnCharHook(wxKeyEvent& event);

    const pages::PageContext context_;
    CQzPatchStdDoc* document_ = nullptr;
    wxListCtrl* status_ = nullptr;
    wxGauge* stepGauge_ = nullptr;
    wxGauge* overallGauge_ = nullptr;
    std::unique_ptr<GaugeBar> stepBar_;
    // The log's lines for assistive programs.
    std::unique_ptr<layout_wx::ListOverlay> statusAccess_;
    std::unique_ptr<pipeline::BuildPipeline> pipeline_;
    std::string lastSaveTarget_;
    bool escapeSeen_ = false;
    int waitDepth_ = 0;
    long lastDispatchMs_ = 0;
};
