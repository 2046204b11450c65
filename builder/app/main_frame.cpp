// The main window: menu, accelerators, toolbar, status bar, placement, and the commands the frame handles itself.
#include "builder/app/main_frame.h"

#include <algorithm>  // std::max

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "builder/app/about_box.h"
#include "builder/app/command_ids.h"
#include "builder/app/help.h"
#include "builder/app/main_form.h"
#include "builder/app/program_icon.h"
#include "builder/app/recent_files.h"
#include "builder/app/toolbar_images.h"
#include "builder/app/update_check.h"
#include "builder/document/message_boxes.h"
#include "builder/pages/main_sheet.h"
#include "layout/wx/wx_adapters.h"
#include "platform/file.h"
#include "platform/menus.h"  // ShowMenuImages, ToolkitMenuLabel, UseGermanKeyNames
#include "platform/startup.h"  // SwitchFor

using namespace app;

namespace {

// The status bar's panes: the message pane, then caps, num and scroll lock.
constexpr int kPaneCount = 4;
// In wx a negative width takes a share of the space left over, so the message pane stretches while
// the three indicators keep their pixel widths.
const int kPaneWidths[kPaneCount] = {-1, 30, 40, 30};
// The toolbar is made this much higher than its buttons.
constexpr int kToolbarExtraHeight = 4;
// The mask drops the top bit to keep the id in wx's range: 0xE800 becomes 0x6800.
constexpr int kToolbarId = 0xE800 & 0x7FFF;
// The indicator panes follow the keyboard's lock states.
constexpr int kIndicatorIntervalMs = 250;

wxString U(const char* text) { return wxString::FromUTF8(text); }

// Pixels of pure magenta (255, 0, 255) in the XPM become transparent.
wxBitmap Image(const char* const* xpm) {
    wxImage image(xpm);
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

// Command prompts of the status bar and tool tips, from the string table of the command numbers.
struct Command {
    int id;
    // The text after the tab names the key; Item passes the whole label through ToolkitMenuLabel
    // before wx sees it.
    const char* label;
    const char* prompt;
    const char* tip;
    // Null for a command without a picture. Item checks for that but Tool does not, so a command
    // put on the toolbar must have an image.
    const char* const* image;
};

const Command kNew{wxID_NEW, "&Neu\tStrg+N", "Erstellt ein neues Dokument", "Neu", kNewImage};
const Command kOpen{wxID_OPEN, "Ö&ffnen...\tStrg+O", "Öffnet ein bestehendes Dokument", "Öffnen", kOpenImage};
const Command kSave{wxID_SAVE, "S&peichern\tStrg+S", "Speichert das aktive Dokument", "Speichern", kSaveImage};
const Command kSaveAs{wxID_SAVEAS, "Speichern &unter...", "Speichert das aktive Dokument unter einem neuen Namen",
                      "Speichern unter", nullptr};
const Command kExit{ID_APP_EXIT, "&Beenden", "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen",
                    "Beenden", nullptr};
const Command kToolbar{wxID_VIEW_DETAILS, "&Symbolleiste", "Blendet die Symbolleiste ein oder aus",
                       "Symbolleiste anzeigen/ausblenden", nullptr};
const Command kStatusBar{wxID_VIEW_LIST, "S&tatusleiste", "Blendet die Statusleiste ein oder aus",
                         "Statusleiste anzeigen/ausblenden", nullptr};
const Command kAbout{wxID_ABOUT, "Inf&o über QzPatchStd...",
                     "Zeigt Programminformationen, Versionsnummer und Copyright an", "Info", kAboutImage};
const Command kSettings{ID_SETTINGS, "Einstellungen...", "Ändert die Einstellungen des Programms", "Einstellungen",
                        kSettingsImage};
const Command kUpdate{ID_CHECK_FOR_UPDATE, "Test auf neue Version...\tF12",
                      "Sucht nach einer neuen Version des Programms", "Test auf neue Version", nullptr};
const Command kBuild{ID_BUILD, "Erstellen", "Erstellt das Patch-Programm", "Erstellen", kBuildImage};
const Command kBuildAndRun{ID_BUILD_AND_RUN, "Erstellen und ausführen",
                           "Erstellt das Patch-Programm und startet es", "Erstellen und ausführen", kRunImage};

wxMenuItem* Item(wxMenu* menu, const Command& command, wxItemKind kind = wxITEM_NORMAL) {
    auto* item = new wxMenuItem(menu, command.id, U(platform::ToolkitMenuLabel(command.label).c_str()),
                                U(command.prompt), kind);
    // The image is set before the item is appended, since some wx ports build the native entry at
    // that moment. Check items get none, as their mark takes that place.
    if (command.image && kind == wxITEM_NORMAL) item->SetBitmap(Image(command.image));
    menu->Append(item);
    return item;
}

void Tool(wxToolBar* bar, const Command& command) {
    bar->AddTool(command.id, U(command.tip), Image(command.image), U(command.tip), wxITEM_NORMAL);
    bar->SetToolLongHelp(command.id, U(command.prompt));
}

}  // namespace

const char* CMainFrame::IdleText() { return "Bereit (Drücken Sie F1 um die Online-Hilfe aufzurufen)"; }

// The bars are made before the form, and the form before the size handler can run, because
// FitPages reads form_. RestorePlacement also needs the finished form and toolbar, so it can only
// follow construction.
CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title, const pages::PageContext& pages)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(550, 490)),
      places_(pages.places) {
    SetIcon(ProgramIcon());
    CreateMenu();
    CreateToolbar();
    CreateStatus();
    form_ = new CMainForm(this, pages);

    // The framework's standard keys beside the menu's own.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},          {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},         {wxACCEL_NORMAL, WXK_F12, ID_CHECK_FOR_UPDATE},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP},
        {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},  {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE}, {wxACCEL_CTRL, 'Z', wxID_UNDO},
        {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
    };
    // F1 has no menu entry in this frame, so this table is what turns the key into wxID_HELP.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the frame lay out its bars and client area as usual. FitPages is queued to
        // run after that, so it measures settled sizes and does not resize the window from inside
        // its own size event.
        event.Skip();
        if (IsShown()) CallAfter(&CMainFrame::FitPages);
    });
    // Leaving by the menu goes through Close, and so through the same busy check and save question
    // in OnClose as the window's close button.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_APP_EXIT);
    Bind(wxEVT_MENU, &CMainFrame::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CMainFrame::OnCheckForUpdate, this, ID_CHECK_FOR_UPDATE);
    Bind(wxEVT_MENU, &CMainFrame::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleToolbar, this, kToolbar.id);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleStatusBar, this, kStatusBar.id);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateToggleToolbar, this, kToolbar.id);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateToggleStatusBar, this, kStatusBar.id);
    Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
    // A wxTimer without an owner sends its events to itself, so the handler is bound on the timer
    // and not on the frame.
    indicatorTimer_.Bind(wxEVT_TIMER, &CMainFrame::OnIndicatorTimer, this);
    indicatorTimer_.Start(kIndicatorIntervalMs);
}

void CMainFrame::CreateMenu() {
    // The menu's key texts read "Strg+N" whatever the locale.
    platform::UseGermanKeyNames();
    auto* file = new wxMenu;
    Item(file, kNew);
    Item(file, kOpen);
    Item(file, kSave);
    Item(file, kSaveAs);
    file->AppendSeparator();
    // The recent-file list takes this place (RefreshRecentFiles).
    file->Append(kRecentFileFirstId, U("Letzte Datei"))->Enable(false);
    file->AppendSeparator();
    Item(file, kExit);
    auto* view = new wxMenu;
    Item(view, kToolbar, wxITEM_CHECK);
    Item(view, kStatusBar, wxITEM_CHECK);
    auto* help = new wxMenu;
    Item(help, kAbout);
    help->AppendSeparator();
    Item(help, kSettings);
    Item(help, kUpdate);
    auto* bar = new wxMenuBar;
    bar->Append(file, U("&Datei"));
    bar->Append(view, U("&Ansicht"));
    bar->Append(help, U("&?"));
    SetMenuBar(bar);
    // Some toolkits hide the images beside menu commands unless asked.
    platform::ShowMenuImages(bar->GetHandle());
}

// Rebuilds the whole list each time: all ten possible ids are removed, the placeholder included as
// it uses the first one, and the new entries are inserted. The File menu must stay the first menu
// of the bar.
void CMainFrame::RefreshRecentFiles(const std::vector<std::string>& entries) {
    wxMenu* file = GetMenuBar()->GetMenu(0);
    // The list stands between the two separators around its place.
    size_t position = 0;
    for (int id = kRecentFileFirstId; id <= kRecentFileLastId; ++id) {
        wxMenuItem* item = file->FindChildItem(id, &position);
        if (item) file->Destroy(item);
    }
    // The fixed index depends on the order in CreateMenu: an item added above the list there has
    // to be counted here too.
    position = 5;  // behind New, Open, Save, Save As and the separator
    if (entries.empty()) {
        file->Insert(position, kRecentFileFirstId, U("Letzte Datei"))->Enable(false);
        return;
    }
    // The third entry (i = 2) lands at position 7 with id kRecentFileFirstId + 2. There must be no
    // more than kRecentFileCount entries, as the removal loop would not find ids beyond
    // kRecentFileLastId next time.
    for (size_t i = 0; i < entries.size(); ++i)
        file->Insert(position + i, kRecentFileFirstId + static_cast<int>(i),
                     wxString::FromUTF8(RecentFiles::MenuLabel(i, entries[i])), U("Öffnet dieses Dokument"));
}

void CMainFrame::CreateToolbar() {
    wxToolBar* bar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, kToolbarId);
    bar->SetToolBitmapSize(wxSize(kImageWidth, kImageHeight));
    Tool(bar, kNew);
    Tool(bar, kOpen);
    Tool(bar, kSave);
    bar->AddSeparator();
    Tool(bar, kAbout);
    Tool(bar, kSettings);
    bar->AddSeparator();
    Tool(bar, kBuild);
    Tool(bar, kBuildAndRun);
    // The tools take their final size here, so the height read in the next line is valid only
    // after this call.
    bar->Realize();
    bar->SetMinSize(wxSize(-1, bar->GetSize().y + kToolbarExtraHeight));
}

void CMainFrame::CreateStatus() {
    // Masked like the toolbar's id: 59393 becomes 26625.
    wxStatusBar* status = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE, 59393 & 0x7FFF);
    status->SetStatusWidths(kPaneCount, kPaneWidths);
    // Menu and tool prompts are shown in pane 0, the one the timer refills with the idle text when
    // it is empty.
    SetStatusBarPane(0);
    SetStatusText(U(IdleText()), 0);
}

void CMainFrame::OnIndicatorTimer(wxTimerEvent&) {
    wxStatusBar* status = GetStatusBar();
    if (!status) return;
    const struct {
        int pane;
        wxKeyCode key;
        const char* text;
    } indicators[] = {{1, WXK_CAPITAL, "UF"}, {2, WXK_NUMLOCK, "NUM"}, {3, WXK_SCROLL, "RF"}};
    for (const auto& indicator : indicators) {
        const wxString text = wxGetKeyState(indicator.key) ? indicator.text : "";
        // The timer fires four times a second, so a pane is written only when its text has
        // changed, which spares needless repainting.
        if (status->GetStatusText(indicator.pane) != text) status->SetStatusText(text, indicator.pane);
    }
    // Outside menus and tools the message pane shows the idle text.
    if (status->GetStatusText(0).empty()) status->SetStatusText(U(IdleText()), 0);
}

// Calls nest: after true, true, false the count is 1 and the window is still busy. The count stops
// at 0, so a surplus false cannot cancel out a later true.
void CMainFrame::SetBusy(bool busy) {
    busy_ += busy ? 1 : -1;
    if (busy_ < 0) busy_ = 0;
    // OnClose and OnDropFiles test the same count, so closing and dropping files are held back
    // along with these controls.
    EnableCloseButton(busy_ == 0);
    if (wxToolBar* bar = GetToolBar()) {
        bar->EnableTool(wxID_NEW, busy_ == 0);
        bar->EnableTool(wxID_OPEN, busy_ == 0);
        bar->Refresh();
    }
}

void CMainFrame::RestorePlacement() {
    // A first start gets room for the pages without scrolling, at least 550 x 490, centred;
    // later starts get the stored placement.
    const wxSize minimum(550, 490);
    // The pages' minimum is a client size; the conversion adds what the frame needs around it.
    wxSize size = ClientToWindowSize(layout_wx::ToWx(form_->Tree().Minimum()));
    // The toolbar made higher than its buttons may take that height only when the frame places
    // it (so on Windows); the pages get their room all the same.
    if (const wxToolBar* bar = GetToolBar()) size.y += std::max(0, bar->GetMinSize().y - bar->GetSize().y);
    size.IncTo(minimum);
    // Smaller than that the window would clip its pages.
    SetMinSize(size);
    // Size and centring are set first, so they remain in force when the call below finds nothing
    // stored.
    SetSize(size);
    Centre(wxBOTH);
    (void)layout_wx::RestoreWindowPlacement(this, "MainWnd",
                                            layout::kWindowRestorePosition | layout::kWindowRestoreSize, true);
    // A stored placement may be smaller than the minimum, and each dimension is raised by itself:
    // 500 x 600 becomes 550 x 600.
    size = GetSize();
    if (size.x < minimum.x || size.y < minimum.y) {
        size.IncTo(minimum);
        SetSize(size);
    }
}

// Enlarges the window when the pages no longer fit and never shrinks it. It runs after size
// events, because the room taken by bars and decorations may change once the window is on screen.
void CMainFrame::FitPages() {
    const wxSize need = layout_wx::ToWx(form_->Tree().Minimum());
    const wxSize client = GetClientSize();
    const wxSize around = GetSize() - client;  // bars, and the decorations once they are known
    wxSize minimum = need + around;
    // Merging with the present minimum means that the limit can only grow.
    minimum.IncTo(GetMinSize());
    if (minimum != GetMinSize()) SetMinSize(minimum);
    // With 560 x 420 needed and a client area of 550 x 430 the lack is 10 x 0, so only the width
    // grows.
    const wxSize lack(std::max(0, need.x - client.x), std::max(0, need.y - client.y));
    // This causes another size event and another FitPages; that ends once the client area is large
    // enough, since then nothing is lacking.
    if (lack.x > 0 || lack.y > 0) SetSize(GetSize() + lack);
}

void CMainFrame::Raise() {
    // A request that comes while the window is still hidden is dropped.
    if (IsShown()) wxDocParentFrame::Raise();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed, such as at the end of the session, goes on even during a
    // build.
    if (busy_ > 0 && event.CanVeto()) {
        event.Veto();
        return;
    }
    // Saved while the window still has its position and size; this also happens when the user then
    // cancels at the save question.
    layout_wx::SaveWindowPlacement(this, "MainWnd");
    // The framework's close: asks whether to save a modified project.
    wxDocManager* manager = GetDocumentManager();
    // Clear is forced exactly when the close cannot be vetoed. Otherwise a false result means a
    // document stayed open, and the window stays too.
    if (manager && !manager->Clear(!event.CanVeto()) && event.CanVeto()) {
        event.Veto();
        return;
    }
    // Destroy may delete the frame only later, when pending events are done, so the timer is
    // stopped first to keep its handler off a window that is going away.
    indicatorTimer_.Stop();
    Destroy();
}

void CMainFrame::OnAbout(wxCommandEvent&) {
    CAboutBox box(this);
    box.ShowModal();
}

void CMainFrame::OnCheckForUpdate(wxCommandEvent&) {
    // The window handle is passed as a 64-bit integer. The returned path is the program started
    // below.
    const std::string tool = PrepareUpdate(places_.programFolder, places_.updateBase, platform::ModulePath(),
                                           static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(GetHandle())));
    // The quotes keep a path with spaces together as one argument.
    const wxString line =
        "\"" + wxString::FromUTF8(tool) + "\" " + wxString::FromUTF8(platform::SwitchFor("udt_id")) + " FromQzPatchStd";
    // An asynchronous wxExecute returns the process id, so zero or less means that nothing was
    // started. The existence test comes first and skips the start altogether when the tool is
    // absent.
    if (!platform::Exists(tool) || wxExecute(line, wxEXEC_ASYNC) <= 0)
        (void)document::BuilderMessage("Update ließ sich nicht starten?");
}

// F1: the topic of the page on top, in the one running viewer.
void CMainFrame::OnHelp(wxCommandEvent&) {
    const CMainSheet* sheet = form_ ? form_->Sheet() : nullptr;
    // Without a sheet the index is -1, for which PageHelpTopic gives the start page.
    const char* topic = PageHelpTopic(sheet ? sheet->GetActiveIndex() : -1);
    if (!OpenHelpTopic(places_.programFolder, topic)) document::ApplicationMessage(kViewerMissing);
}

void CMainFrame::OnToggleToolbar(wxCommandEvent&) {
    if (wxToolBar* bar = GetToolBar()) {
        bar->Show(!bar->IsShown());
        // Showing or hiding a bar does not move the other windows by itself; the size event makes
        // the frame lay them out again and also leads to FitPages.
        SendSizeEvent();
    }
}

void CMainFrame::OnToggleStatusBar(wxCommandEvent&) {
    if (wxStatusBar* status = GetStatusBar()) {
        status->Show(!status->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateToggleToolbar(wxUpdateUIEvent& event) {
    // The check mark is read from the bar itself, so it stays right however the bar was shown or
    // hidden; without a bar it is off.
    event.Check(GetToolBar() && GetToolBar()->IsShown());
}

void CMainFrame::OnUpdateToggleStatusBar(wxUpdateUIEvent& event) {
    event.Check(GetStatusBar() && GetStatusBar()->IsShown());
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
    // Only the first of several dropped files is opened, and none during a build. wxDOC_SILENT
    // takes the path as given without a file dialog.
    if (event.GetNumberOfFiles() > 0 && busy_ == 0)
        GetDocumentManager()->CreateDocument(event.GetFiles()[0], wxDOC_SILENT);
}
