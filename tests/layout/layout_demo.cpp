// A small layout dialog that runs a fixed script and reports its geometry after every step.
//
//   layout_demo --config FILE [--out DIR] [--restore-only]
//
// Steps: initial, resized, shrunk (below the minimum), shown (the hidden group), dragged (the
// splitter, by the mouse), gripped (the size grip, by the mouse); then the dialog closes and
// its placement and splitter share are saved to FILE. With --restore-only the dialog only
// opens, reports "initial" and closes. Every report is a block of lines:
//   stage NAME
//   window X Y W H / client W H / min W H / item ID X Y W H SHOWN
// With --out, each stage is also saved as DIR/NAME.png.
#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cmdline.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "layout/wx/dialog_layout.h"
#include "layout/wx/layout_controls.h"

namespace {

enum {
    ID_NAME_LABEL = 100,
    ID_NAME,
    ID_OPTIONS,
    ID_FIRST,
    ID_SECOND,
    ID_PATH,
    ID_LIST = 110,
    ID_TEXT,
    ID_EXTRA_LABEL = 120,
    ID_EXTRA,
    ID_MORE = 130,
    ID_CLOSE,
};

const int kReportedIds[] = {ID_NAME_LABEL, ID_NAME, ID_FIRST, ID_SECOND, ID_PATH, ID_LIST,
                            ID_TEXT, ID_EXTRA_LABEL, ID_EXTRA, ID_MORE, ID_CLOSE};

class DemoDialog : public CDialogLayout {
public:
    DemoDialog()
        : CDialogLayout(nullptr, wxID_ANY, wxString::FromUTF8("Layout-Demo"), "DemoWindow",
                        layout::kWindowRestorePosition | layout::kWindowRestoreSize, true) {
        new wxStaticText(this, ID_NAME_LABEL, "Name:");
        new wxTextCtrl(this, ID_NAME, "Projekt");
        new wxStaticBox(this, ID_OPTIONS, "Optionen");
        new wxCheckBox(this, ID_FIRST, "Erste Option");
        new wxCheckBox(this, ID_SECOND, wxString::FromUTF8("Zweite Option, etwas länger"));
        new wxTextCtrl(this, ID_PATH, "C:\\Programme\\Demo\\");
        auto* list = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(80, 100));
        for (const char* entry : {"Eins", "Zwei", "Drei", "Vier"}) list->Append(entry);
        new wxTextCtrl(this, ID_TEXT, wxString::FromUTF8("Rechter Bereich"), wxDefaultPosition, wxSize(120, 100),
                       wxTE_MULTILINE);
        new wxStaticText(this, ID_EXTRA_LABEL, "Zusatz:");
        new wxTextCtrl(this, ID_EXTRA, wxString::FromUTF8("erst nach \"Mehr\" sichtbar"));
        new wxButton(this, ID_MORE, "Mehr");
        new wxButton(this, ID_CLOSE, wxString::FromUTF8("Schließen"));

        BeginGroup(layout::Orientation::Column);
          BeginGroup(layout::Orientation::Row);
            AddControl(ID_NAME_LABEL, layout::kSizeToText);
            AddControl(ID_NAME, layout::kSizeFixedHeight);
          EndGroup();
          AddSpace(5);
          BeginFramedGroup(ID_OPTIONS, layout::Orientation::Column);
            AddControl(ID_FIRST, layout::kSizeToText);
            AddControl(ID_SECOND, layout::kSizeToText);
            AddLine();
            AddControl(ID_PATH, layout::kSizeFixedHeight);
          EndGroup();
          AddLine(0, "Bereiche");
          BeginGroup(layout::Orientation::Row);
            AddControl(ID_LIST);
            splitter_ = AddSplitter(30, 0, "Splitter");
            AddControl(ID_TEXT);
          EndGroup();
          extra_ = BeginHideableGroup(layout::Orientation::Row, false);
            AddControl(ID_EXTRA_LABEL, layout::kSizeToText);
            AddControl(ID_EXTRA, layout::kSizeFixedHeight);
          EndGroup();
          AddLine();
          BeginGroup(layout::Orientation::Row);
            AddSpace(0);
            AddControl(ID_MORE, layout::kSizeFixed);
            AddControl(ID_CLOSE, layout::kSizeFixed);
          EndGroup();
        EndGroup();
    }

    layout::Item* Splitter() const { return splitter_; }
    layout::Item* Extra() const { return extra_; }

private:
    layout::Item* splitter_ = nullptr;
    layout::Item* extra_ = nullptr;
};

void PrintRect(const char* what, const wxRect& r) {
    std::printf("%s %d %d %d %d\n", what, r.x, r.y, r.width, r.height);
}

class DemoApp : public wxApp {
public:
    bool OnInit() override {
        wxString config;
        for (int i = 1; i < argc; ++i) {
            const wxString arg = argv[i];
            if (arg == "--config" && i + 1 < argc) config = argv[++i];
            else if (arg == "--out" && i + 1 < argc) out_ = argv[++i];
            else if (arg == "--restore-only") restoreOnly_ = true;
        }
        if (config.empty()) {
            std::fprintf(stderr, "layout_demo: --config FILE is required\n");
            return false;
        }
        wxConfigBase::Set(new wxFileConfig("layout_demo", "", config, "", wxCONFIG_USE_LOCAL_FILE));
        // Failed wx assertions are reported like developer messages, so the test sees them.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                              const wxString& msg) {
            std::printf("message assert %s:%d %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                        static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
        });
        CLayoutWindow::SetMessageHandler([](const wxString& text) {
            std::printf("message %s\n", static_cast<const char*>(text.utf8_str()));
        });
        dialog_ = new DemoDialog;
        dialog_->Show();
        CallAfter(&DemoApp::RunScript);
        return true;
    }

    int OnExit() override {
        delete wxConfigBase::Set(nullptr);
        return 0;
    }

private:
    void Report(const char* stage) {
        std::printf("stage %s\n", stage);
        PrintRect("window", dialog_->GetRect());
        const wxSize client = dialog_->GetClientSize();
        std::printf("client %d %d\n", client.x, client.y);
        const wxSize min = dialog_->GetMinSize();
        std::printf("min %d %d\n", min.x, min.y);
        for (int id : kReportedIds) {
            const wxWindow* w = dialog_->FindWindow(id);
            const wxRect r = w->GetRect();
            std::printf("item %d %d %d %d %d %d\n", id, r.x, r.y, r.width, r.height, w->IsShown() ? 1 : 0);
        }
        if (const layout::Item* s = dialog_->Splitter())
            std::printf("item splitter %d %d %d %d %d\n", s->rect.x, s->rect.y, s->rect.width, s->rect.height,
                        s->visible ? 1 : 0);
        if (const wxWindow* grip = dialog_->FindWindow(kWxSizeGripId)) {
            const wxRect r = grip->GetRect();
            std::printf("item grip %d %d %d %d 1\n", r.x, r.y, r.width, r.height);
        }
        std::fflush(stdout);
        if (!out_.empty()) Shot(stage);
    }

    // The screen as the X server has it, cut to the dialog (imagemagick's import).
    void Shot(const char* stage) {
        const wxRect area = dialog_->GetScreenRect();
        const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage %s/%s.png",
                                                  area.width, area.height, area.x, area.y, out_, stage);
        wxArrayString output;
        wxArrayString errors;
        if (wxExecute(command, output, errors, wxEXEC_SYNC) != 0) std::printf("shot-failed %s\n", stage);
    }

    // The script: each step acts, then the main loop runs until the next tick, which reports.
    void RunScript() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        dragTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DragStep(); });
        timer_.Start(kTick);
    }

    void Step() {
        const int step = step_++;
        if (restoreOnly_ && step > 0) {
            Finish();
            return;
        }
        switch (step) {
        case 0: Report("initial"); dialog_->SetSize(760, 560); break;
        case 1: Report("resized"); dialog_->SetSize(50, 50); break;
        case 2: Report("shrunk"); dialog_->ShowGroup(dialog_->Extra(), true); break;
        case 3: {
            Report("shown");
            const layout::Item* s = dialog_->Splitter();
            const wxPoint bar = dialog_->ClientToScreen(wxPoint(s->rect.x + s->rect.width / 2, s->rect.y + 40));
            StartDrag(bar, bar + wxPoint(60, 0));
            break;
        }
        case 4: Report("dragged"); {
            const wxWindow* grip = dialog_->FindWindow(kWxSizeGripId);
            const wxPoint corner = grip->GetScreenRect().GetPosition() + wxPoint(8, 8);
            StartDrag(corner, corner + wxPoint(40, 30));
            break;
        }
        case 5: Report("gripped"); break;
        default: Finish(); break;
        }
    }

    // Drags with the mouse in small steps, each in a later turn of the main loop.
    void StartDrag(const wxPoint& from, const wxPoint& to) {
        timer_.Stop();
        dragFrom_ = from;
        dragTo_ = to;
        dragStep_ = 0;
        dragTimer_.Start(kDragTick);
    }

    void DragStep() {
        wxUIActionSimulator mouse;
        const int step = dragStep_++;
        if (step == 0) {
            mouse.MouseMove(dragFrom_);
        } else if (step == 1) {
            mouse.MouseDown();
        } else if (step <= 6) {
            mouse.MouseMove(dragFrom_ + (dragTo_ - dragFrom_) * (step - 1) / 5);
        } else {
            mouse.MouseUp();
            dragTimer_.Stop();
            timer_.Start(kTick);
        }
    }

    void Finish() {
        timer_.Stop();
        dialog_->Destroy();
    }

    static constexpr int kTick = 500;
    static constexpr int kDragTick = 60;
    wxTimer timer_;
    wxTimer dragTimer_;
    int step_ = 0;
    int dragStep_ = 0;
    wxPoint dragFrom_;
    wxPoint dragTo_;
    DemoDialog* dialog_ = nullptr;
    wxString out_;
    bool restoreOnly_ = false;
};

}  // namespace

wxIMPLEMENT_APP(DemoApp);
