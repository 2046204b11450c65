// A small layout dialog that runs a fixed script and reports its geometry after every step.
//
//   layout_demo --config FILE [--out DIR] [--restore-only | --sheet | --strip | --tabgroup]
//
// Steps: initial, resized, shrunk (below the minimum), shown (the hidden group), dragged (the
// splitter, by the mouse), gripped (the size grip, by the mouse); then the dialog closes and
// its placement and splitter share are saved to FILE. With --restore-only the dialog only
// opens, reports "initial" and closes. Every report is a block of lines:
//   stage NAME
//   window X Y W H / client W H / min W H / item ID X Y W H SHOWN
// With --sheet it shows a frame holding a form view with a two-page sheet instead (stages
// "sheet", "sheet-resized", "sheet-page2"; items "view", "book", "page0", "page1" and the
// pages' controls), after trying to add a page that is no layout page and a sheet class that
// does not declare its class information; --strip does the same with a sheet that draws its
// own tab strip above a book without tabs. With --tabgroup it shows a dialog whose group lies
// inside a tab control (stages "tab", "tab-resized"; items 300 the tab control, 301 and 302
// the field and the list inside). With --out, each stage is also saved as DIR/NAME.png. With --stay the
// dialog (or with --sheet the frame) only opens and stays until it is closed, for a look from outside
// (the accessibility tree).
#include <cstdio>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cmdline.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "layout/wx/accessible_overlay.h"
#include "layout/wx/dialog_layout.h"
#include "layout/wx/form_view_layout.h"
#include "layout/wx/property_sheet_layout.h"
#include "layout/wx/layout_controls.h"
#include "layout/wx/layout_events.h"
#include "platform/accessible.h"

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
        // Fields read as their labels; those without one by what they hold.
        layout_wx::NameControl(FindWindow(ID_NAME), "Name:", FindWindow(ID_NAME_LABEL));
        layout_wx::NameControl(FindWindow(ID_PATH), "Pfad");
        layout_wx::NameControl(list, "Bereiche");
        layout_wx::NameControl(FindWindow(ID_TEXT), wxString::FromUTF8("Rechter Bereich"));
        layout_wx::NameControl(FindWindow(ID_EXTRA), "Zusatz:", FindWindow(ID_EXTRA_LABEL));
        // The frame asks for the colour behind its caption: a pale yellow (0x00BBGGRR).
        Bind(QZ_EVT_GET_LINE_BKGCOLOR, [](wxCommandEvent& event) { event.SetExtraLong(0x0096E6FF); });

        BeginGroup(layout::Orientation::Column);
          BeginGroup(layout::Orientation::Row);
            AddControl(ID_NAME_LABEL, layout::kSizeToText);
            AddControl(ID_NAME, layout::kSizeFixedHeight);
          EndGroup();
          AddSpace(5);
          frame_ = BeginFramedGroup(ID_OPTIONS, layout::Orientation::Column);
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
    layout::Item* Frame() const { return frame_; }
    layout::Item* Extra() const { return extra_; }

private:
    layout::Item* splitter_ = nullptr;
    layout::Item* frame_ = nullptr;
    layout::Item* extra_ = nullptr;
};

// A group drawn inside a tab control: a field and a list over a notebook of two empty pages.
enum { ID_TABS = 300, ID_TAB_NAME, ID_TAB_LIST };

class TabGroupDialog : public CDialogLayout {
public:
    TabGroupDialog() : CDialogLayout(nullptr, wxID_ANY, "Tab-Demo", {}, 0, true) {
        auto* tabs = new wxNotebook(this, ID_TABS);
        tabs->AddPage(new wxPanel(tabs), "Allgemein");
        tabs->AddPage(new wxPanel(tabs), "Erweitert");
        new wxTextCtrl(this, ID_TAB_NAME, "Feld im Register");
        auto* list = new wxListBox(this, ID_TAB_LIST, wxDefaultPosition, wxSize(120, 80));
        list->Append("Eintrag");
        BeginGroup(layout::Orientation::Column);
          BeginFramedGroup(ID_TABS, layout::Orientation::Column, 0, kFrameTabControl);
            AddControl(ID_TAB_NAME, layout::kSizeFixedHeight);
            AddControl(ID_TAB_LIST);
          EndGroup();
        EndGroup();
    }
};

// A page with a label and a field in a row over a list; page k uses the ids 200 + 10 k ...
class DemoPage : public CPropertyPageLayout {
public:
    DemoPage(wxWindow* parent, int index, int listHeight) : CPropertyPageLayout(parent) {
        const int base = 200 + 10 * index;
        new wxStaticText(this, base, index == 0 ? "Patchname:" : "Speicher-Pfad:");
        new wxTextCtrl(this, base + 1, "Setup.exe");
        new wxListBox(this, base + 2, wxDefaultPosition, wxSize(200, listHeight));
        layout_wx::NameControl(FindWindow(base + 1), FindWindow(base)->GetLabel(), FindWindow(base));
        layout_wx::NameControl(FindWindow(base + 2), "Liste");
        const layout::Margins margins{5, 5, 5, 5};
        BeginGroup(layout::Orientation::Column, &margins);
          BeginGroup(layout::Orientation::Row);
            AddControl(base, layout::kSizeToText);
            AddControl(base + 1, layout::kSizeFixedHeight);
          EndGroup();
          AddControl(base + 2);
        EndGroup(&margins);
    }
};

// The colour of the unselected tabs of the own tab strip (with --strip).
const wxColour kStripTabColour(200, 220, 240);
constexpr int kStripHeight = 26;
constexpr int kStripTabWidth = 120;

class DemoSheet : public CPropertySheetLayout {
public:
    DemoSheet() = default;
    DemoSheet(wxWindow* parent, int tabStripHeight)
        : CPropertySheetLayout(parent, wxID_ANY, "Eigenschaftsblatt", wxDefaultPosition, wxDefaultSize,
                               tabStripHeight) {
        if (tabStripHeight > 0) Bind(wxEVT_PAINT, &DemoSheet::OnPaint, this);
    }

private:
    // An own tab strip in the band above the pages: the selected tab in the background colour.
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxRect band = TabStripRect();
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int index = 0; index < GetPageCount(); ++index) {
            dc.SetBrush(wxBrush(index == GetActiveIndex() ? LayoutBackground() : kStripTabColour));
            dc.DrawRectangle(band.x + index * kStripTabWidth, band.y, kStripTabWidth - 2, band.height);
        }
    }

    wxDECLARE_DYNAMIC_CLASS(DemoSheet);
};
wxIMPLEMENT_DYNAMIC_CLASS(DemoSheet, CPropertySheetLayout);

// A sheet class that forgot its class information.
class ForgetfulSheet : public CPropertySheetLayout {
public:
    explicit ForgetfulSheet(wxWindow* parent) : CPropertySheetLayout(parent, wxID_ANY, "Vergessen") {}
};

// The builder's arrangement: a frame, a form view, and a sheet filling the view.
class DemoView : public CFormViewLayout {
public:
    DemoView(wxWindow* parent, int tabStripHeight) : CFormViewLayout(parent) {
        sheet_ = new DemoSheet(this, tabStripHeight);
        sheet_->AddPage(new DemoPage(sheet_->GetTabControl(), 0, 120), "Datei-Einstellung");
        sheet_->AddPage(new DemoPage(sheet_->GetTabControl(), 1, 220), "Sonstiges");
        sheet_->AddPage(new wxPanel(sheet_->GetTabControl()), "Kein Layout");
        const layout::Margins none{0, 0, 0, 0};
        BeginGroup(layout::Orientation::Column, &none);
          AddWindow(sheet_);
        EndGroup(&none);
        sheet_->SizeToPages();
        auto* forgetful = new ForgetfulSheet(this);
        forgetful->AddPage(new DemoPage(forgetful->GetTabControl(), 2, 50), "Erstellen");
        forgetful->Hide();
    }
    DemoSheet* Sheet() const { return sheet_; }

private:
    DemoSheet* sheet_ = nullptr;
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
            else if (arg == "--sheet") sheetMode_ = true;
            else if (arg == "--strip") sheetMode_ = stripMode_ = true;
            else if (arg == "--tabgroup") tabMode_ = true;
            else if (arg == "--stay") stay_ = true;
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
            wxString line = text;
            line.Replace("\n", "|");
            std::printf("message %s\n", static_cast<const char*>(line.utf8_str()));
        });
        platform::UseAccessibleWindowRoles();
        if (tabMode_) {
            tabDialog_ = new TabGroupDialog;
            tabDialog_->Show();
            CallAfter(&DemoApp::RunTabScript);
            return true;
        }
        if (sheetMode_) {
            frame_ = new wxFrame(nullptr, wxID_ANY, "Layout-Demo");
            view_ = new DemoView(frame_, stripMode_ ? kStripHeight : 0);
            frame_->SetMinClientSize(view_->GetMinSize());
            frame_->SetClientSize(view_->GetMinSize());
            frame_->Show();
            if (!stay_) CallAfter(&DemoApp::RunSheetScript);
            return true;
        }
        dialog_ = new DemoDialog;
        dialog_->Show();
        if (stay_) {
            dialog_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { dialog_->Destroy(); });
            return true;
        }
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
        if (const layout::Item* f = dialog_->Frame())
            std::printf("item frame %d %d %d %d 1\n", f->rect.x, f->rect.y, f->rect.width, f->rect.height);
        if (const wxWindow* grip = dialog_->FindWindow(kWxSizeGripId)) {
            const wxRect r = grip->GetRect();
            std::printf("item grip %d %d %d %d 1\n", r.x, r.y, r.width, r.height);
        }
        std::fflush(stdout);
        if (!out_.empty()) Shot(stage);
    }

    // The screen as the X server has it, cut to the dialog (imagemagick's import).
    void Shot(const char* stage) { Shot(stage, frame_ ? frame_->GetScreenRect() : dialog_->GetScreenRect()); }
    void Shot(const char* stage, const wxRect& area) {
        const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage %s/%s.png",
                                                  area.width, area.height, area.x, area.y, out_, stage);
        wxArrayString output;
        wxArrayString errors;
        if (wxExecute(command, output, errors, wxEXEC_SYNC) != 0) std::printf("shot-failed %s\n", stage);
    }

    static void PrintItem(const char* name, const wxRect& r, bool shown) {
        std::printf("item %s %d %d %d %d %d\n", name, r.x, r.y, r.width, r.height, shown ? 1 : 0);
    }

    // Rectangles in the frame's client coordinates.
    void ReportSheet(const char* stage) {
        std::printf("stage %s\n", stage);
        PrintRect("window", frame_->GetRect());
        const wxSize client = frame_->GetClientSize();
        std::printf("client %d %d\n", client.x, client.y);
        const wxSize min = view_->GetMinSize();
        std::printf("min %d %d\n", min.x, min.y);
        auto inFrame = [this](const wxWindow* w) {
            return wxRect(frame_->ScreenToClient(w->GetScreenPosition()), w->GetSize());
        };
        DemoSheet* sheet = view_->Sheet();
        std::printf("pages %d\n", sheet->GetPageCount());
        PrintItem("view", inFrame(view_), view_->IsShown());
        PrintItem("sheet", inFrame(sheet), sheet->IsShown());
        PrintItem("book", inFrame(sheet->GetTabControl()), true);
        for (int index = 0; index < sheet->GetPageCount(); ++index) {
            const wxWindow* page = sheet->GetPage(index);
            PrintItem(index == 0 ? "page0" : "page1", inFrame(page), page->IsShown());
            for (int id = 200 + 10 * index; id < 203 + 10 * index; ++id) {
                const wxWindow* w = page->FindWindow(id);
                PrintItem(std::to_string(id).c_str(), inFrame(w), w->IsShownOnScreen());
            }
        }
        std::fflush(stdout);
        if (!out_.empty()) Shot(stage);
    }

    void RunSheetScript() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            switch (step_++) {
            case 0: ReportSheet("sheet"); frame_->SetClientSize(700, 500); break;
            case 1: ReportSheet("sheet-resized"); view_->Sheet()->SetActivePage(1); break;
            case 2: ReportSheet("sheet-page2"); break;
            default: timer_.Stop(); frame_->Destroy(); break;
            }
        });
        timer_.Start(kTick);
    }

    void ReportTab(const char* stage) {
        std::printf("stage %s\n", stage);
        PrintRect("window", tabDialog_->GetRect());
        const wxSize client = tabDialog_->GetClientSize();
        std::printf("client %d %d\n", client.x, client.y);
        const wxSize min = tabDialog_->GetMinSize();
        std::printf("min %d %d\n", min.x, min.y);
        for (int id : {ID_TABS, ID_TAB_NAME, ID_TAB_LIST}) {
            const wxWindow* w = tabDialog_->FindWindow(id);
            PrintItem(std::to_string(id).c_str(), w->GetRect(), w->IsShown());
        }
        std::fflush(stdout);
        if (!out_.empty()) Shot(stage, tabDialog_->GetScreenRect());
    }

    void RunTabScript() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            switch (step_++) {
            case 0: ReportTab("tab"); tabDialog_->SetSize(500, 400); break;
            case 1: ReportTab("tab-resized"); break;
            default: timer_.Stop(); tabDialog_->Destroy(); break;
            }
        });
        timer_.Start(kTick);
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
        case 0:
            Report("initial");
            if (!restoreOnly_) dialog_->SetSize(760, 560);
            break;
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
    wxFrame* frame_ = nullptr;
    DemoView* view_ = nullptr;
    wxString out_;
    bool restoreOnly_ = false;
    bool stay_ = false;
    bool sheetMode_ = false;
    bool stripMode_ = false;
    bool tabMode_ = false;
    TabGroupDialog* tabDialog_ = nullptr;
};

}  // namespace

wxIMPLEMENT_APP(DemoApp);
