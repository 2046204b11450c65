// The builder's window on a private X server: first start, pages filled from a project, typing,
// save and open, the texts reaching the patch program, builds from the create page with Escape,
// "Explorer", and unattended builds of the real program.
#include <gtest/gtest.h>

#include <gtk/gtk.h>  // the menu items under wx

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "builder/app/about_box.h"
#include "builder/app/command_ids.h"
#include "builder/app/embedded_patchers.h"
#include "builder/app/main_form.h"
#include "builder/app/main_frame.h"
#include "builder/app/qzpatchstd_app.h"
#include "builder/document/qzpatchstd_doc.h"
#include "builder/app/qzpatchstd_view.h"
#include "builder/app/settings_dialog.h"
#include "builder/app/startup.h"
#include "builder/choosers/choosers.h"
#include "builder/choosers/registry_value_dialog.h"
#include "builder/pages/create_page.h"
#include "builder/pages/file_edit.h"
#include "builder/pages/file_settings_page.h"
#include "builder/pages/main_sheet.h"
#include "builder/pages/texts_page.h"
#include "builder/pipeline/build_pipeline.h"
#include "builder/pipeline/program_places.h"
#include "builder/project/project_file.h"
#include "delta/delta.h"
#include "handover/help_viewer.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/instance.h"
#include "platform/registry.h"
#include "tests/support/box_recorder.h"
#include "tests/support/commands.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {

using qztest::Quote;

using qztest::ReadFile;
using qztest::WriteFile;


// Choices and answers the tests give in place of the user.
class ScriptedChoosers : public choosers::Choosers {
public:
    // The request is recorded before it is answered, so a cancelled dialog leaves its title,
    // filter and start path behind for a test to check.
    bool ChooseFile(const choosers::FileChoice& choice, std::string* path) override {
        fileChoices.push_back(choice);
        return Next(path);
    }
    bool ChooseFolder(const std::string& title, std::string* folder) override {
        folderTitles.push_back(title);
        // The parameter carries the start folder in and the chosen folder out. It has to be copied
        // before Next() may overwrite it.
        folderStarts.push_back(*folder);
        return Next(folder);
    }
    bool ChooseRegistryValue(std::string* value) override { return Next(value); }

    // One queue serves files, folders and registry values alike, used from the front in the order
    // the program asks. Tests assign a whole new queue, which also drops answers left over from an
    // earlier step.
    std::deque<std::string> answers;  // "" cancels
    std::vector<choosers::FileChoice> fileChoices;
    std::vector<std::string> folderTitles;
    std::vector<std::string> folderStarts;

private:
    // Returns false for an empty queue as well as for an empty answer, and leaves *out as it was
    // in both cases. An unexpected dialog therefore looks like a cancelled one instead of blocking
    // the test; the recorded requests show that it was asked for.
    bool Next(std::string* out) {
        if (answers.empty()) return false;
        // This has to be a copy: pop_front destroys the string that a reference to the front would
        // name.
        const std::string answer = answers.front();
        answers.pop_front();
        if (answer.empty()) return false;
        *out = answer;
        return true;
    }
};

// One window program per test process (ctest runs every case on its own), on its own display.
class WindowTest : public qztest::TestFolder {
protected:
    // The order matters. The environment is set before wxEntryStart because GTK reads it while
    // opening the display, and the folders exist before the start-up code uses them. The event
    // loop is active before CallOnInit creates the window, and the box recorder and scripted
    // choosers go in last, replacing what the window installed for itself.
    void SetUp() override {
        qztest::TestFolder::SetUp();
        ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        if (WithWindowManager()) {
            ASSERT_TRUE(display_.StartWindowManager()) << "openbox did not start";
        }
        setenv("DISPLAY", display_.Name().c_str(), 1);
        // Keeps GTK from connecting to the accessibility bus. The fixed theme on the next line
        // makes control sizes independent of the settings of whoever runs the tests.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GTK_THEME", "Adwaita", 1);
        setenv("HOME", dir_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        ASSERT_EQ(platform::CreateFolder(Path("program")), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(Path("in")), platform::kOk);
        app::RegisterEmbeddedPatchers();
        // The hook runs once the program folder exists and before StartUp and the application
        // object read anything. A derived fixture can therefore write settings or a profile here
        // and have them found as if left by an earlier run.
        PrepareStart();

        AppOptions options;
        options.programFolder = Path("program");
        // The start-up of main() that needs no window, for a program folder it may write.
        options.places = pipeline::DecideProgramPlaces(options.programFolder, true, {}, {});
        // The places decided from the program folder are the input for StartUp, whose settings are
        // handed to the application object. Both steps therefore have to come before the object is
        // constructed.
        options.settings = app::StartUp(options.places);
        options.libraryCandidates = {QZ_UTIL_LIBRARY};
        // The patch programs of these tests run here, so the Linux patcher goes in front.
        options.patcherResourceId = pipeline::kLinuxPatcherId;
        options.profilePath = Path("profile.ini");
        // The application object is set before wxEntryStart, which then uses it instead of
        // creating one. wx owns it from here on, and wxEntryCleanup in TearDown deletes it.
        wxApp::SetInstance(new CQzPatchStdApp(options));
        // These are static because the toolkit keeps pointing at the argument count and strings
        // after wxEntryStart has returned.
        static int argc = 1;
        static char name[] = "QzPatchStd";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv));
        // The tests do not enter the application's main loop. This loop is made the active one so
        // that Pending() and Dispatch() have something to work on, and Pump() turns it by hand.
        loop_ = std::make_unique<wxGUIEventLoop>();
        activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
        ASSERT_TRUE(wxTheApp->CallOnInit());
        boxes_.Install();  // over the window's own boxes
        choosers::SetCurrent(&choosers_);
        // IsShown() reports what wx has been told, while the mapped flag comes from GTK. Both have
        // to hold before a test sends simulated input or reads positions on the screen.
        ASSERT_TRUE(PumpUntil("the main window on the screen", [this] {
            return Frame() && Frame()->IsShown() && gtk_widget_get_mapped(Frame()->GetHandle());
        }));
    }

    // Undoes SetUp from the outside in. The choosers and the message box handler go first, since
    // both lead into this fixture. The document is then marked unmodified so that closing the
    // frame raises no question about saving, which the recorder could no longer answer.
    void TearDown() override {
        choosers::SetCurrent(nullptr);
        platform::SetMessageBoxHandler(nullptr, nullptr);
        if (CMainFrame* frame = TheApp().MainFrame()) {
            Doc()->Modify(false);
            frame->Close(true);
        }
        // Closing puts the frame on the list of windows to be deleted, and wx works through that
        // list in idle time. These turns give it that time before the application is shut down.
        Pump(100);
        wxTheApp->OnExit();
        // The activator goes before the loop it refers to, because its destructor restores the
        // loop that was active earlier. Both have to be gone before wxEntryCleanup takes the
        // toolkit down.
        activator_.reset();
        loop_.reset();
        wxEntryCleanup();
        qztest::TestFolder::TearDown();
    }

    // What a test leaves in the program folder and the profile before the program starts.
    virtual void PrepareStart() {}
    // A test of what only a framed window shows runs under a window manager.
    virtual bool WithWindowManager() const { return false; }

    // Runs the loop for at least ms milliseconds. The body comes before the test of the time, so
    // Pump(0) still makes one full turn, which PumpUntil relies on.
    static void Pump(int ms) {
        const wxLongLong end = wxGetLocalTimeMillis() + ms;
        do {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            // Native events are dispatched first, then the wx events they have queued, then one
            // idle pass, which is where wx refreshes enabled states and deletes closed windows.
            // The short sleep keeps the wait from using a whole processor.
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxMilliSleep(5);
        } while (wxGetLocalTimeMillis() < end);
    }
    // Pumps the event loop until ready() holds, for what comes back from the X server or
    // another program; fails with what it waited for.
    static ::testing::AssertionResult PumpUntil(const std::string& what, const std::function<bool()>& ready,
                                                std::chrono::seconds deadline = qztest::kPatience) {
        // WaitFor repeats the condition and calls Pump(20) in between, so the window goes on
        // working while the test waits. The condition's text argument is ignored here because the
        // name in what is all there is to report.
        const ::testing::AssertionResult result =
            qztest::WaitFor(what, deadline, [&](std::string*) { return ready(); }, [] { Pump(20); });
        Pump(0);  // what the same turn brought
        return result;
    }

    CMainFrame* Frame() const { return TheApp().MainFrame(); }

    // Every shown control of each page lies inside the view's client area.
    void ExpectEveryPageWhole() {
        // The comparison is made in screen coordinates, since the controls and the view have
        // different parents and their own positions do not share an origin.
        const wxRect client(Frame()->Form()->GetScreenPosition(), Frame()->Form()->GetClientSize());
        for (CPropertyPageLayout* page : {static_cast<CPropertyPageLayout*>(Sheet()->FilePage()),
                                          static_cast<CPropertyPageLayout*>(Sheet()->TextsPage()),
                                          static_cast<CPropertyPageLayout*>(Sheet()->CreatePage())}) {
            // A page is brought to the front before its controls are measured. Afterwards the
            // create page, the last in the list, is the active one.
            Sheet()->ActivatePage(Sheet()->GetTabControl()->FindPage(page));
            Pump(100);
            for (wxWindow* child : page->GetChildren()) {
                if (!child->IsShown()) continue;
                SCOPED_TRACE(child->GetId());
                EXPECT_TRUE(client.Contains(child->GetScreenRect())) << child->GetLabel().utf8_string();
            }
        }
    }

    CMainSheet* Sheet() const { return Frame()->Form()->Sheet(); }
    // The cast is unchecked, so it relies on the current document being of this class. With no
    // document open, the manager returns null.
    CQzPatchStdDoc* Doc() const {
        return static_cast<CQzPatchStdDoc*>(TheApp().DocManager()->GetCurrentDocument());
    }
    // Finds a control by its id below the given page. The result is null when the id is not there
    // or when the control is of another type than T.
    template <typename T>
    T* Control(wxWindow* page, int id) const {
        return dynamic_cast<T*>(page->FindWindow(id));
    }
    // Sends the command straight to the frame, without opening a menu or looking at whether the
    // item is enabled. The handler runs inside ProcessWindowEvent, so a build has ended when this
    // returns; the turns afterwards deal with what it queued.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(event);
        Pump(50);
    }
    bool SaveEnabled() {
        // Enabled states are otherwise refreshed in idle time. Asking for the update here makes
        // the menu reflect the document as it is at this moment.
        Frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return Frame()->GetMenuBar()->IsEnabled(wxID_SAVE);
    }
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> lines;
        wxListCtrl* list = Sheet()->CreatePage()->StatusList();
        for (int i = 0; i < list->GetItemCount(); ++i) lines.push_back(list->GetItemText(i).utf8_string());
        return lines;
    }
    // A screenshot of the main window (or another one) under the build folder, for a look by eye.
    void Shot(const std::string& name, wxWindow* window = nullptr) {
        // Gives the window time to draw, since the picture is taken from the screen by another
        // program.
        Pump(200);
        const std::string folder = std::string(QZ_BINARY_DIR) + "/tests/builder_window/screens";
        (void)platform::CreateFolder(folder);
        const wxRect r = (window ? window : Frame())->GetScreenRect();
        // Takes the root window of the private display and cuts out the rectangle as width x
        // height + x + y. The caller's test fails if the import tool is missing or returns an
        // error.
        const std::string command = "DISPLAY=" + display_.Name() + " import -window root -crop " +
                                    std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                                    std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage " +
                                    Quote(folder + "/" + name + ".png");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Old and new file: the two version images, the new one with some bytes changed.
    void MakeVersionedFiles() {
        const std::string oldImage = ReadFile(std::string(QZ_WINDOW_FIXTURES) + "/old.dll");
        std::string newImage = ReadFile(std::string(QZ_WINDOW_FIXTURES) + "/new.dll");
        // Stops at a missing or truncated fixture here, before the tests go on to compare versions
        // and build patches from it.
        ASSERT_GT(oldImage.size(), 100u);
        WriteFile(Path("in/lager.dll"), oldImage);
        WriteFile(Path("in/lager-neu.dll"), newImage);
    }
    std::string ProjectWithFiles(const std::string& name) {
        project::Project project;
        project.fileName = "lager.dll";
        project.oldFileName = Path("in/lager.dll");
        project.newFileName = Path("in/lager-neu.dll");
        // With the command line as the source of the folder, the finished patch program takes its
        // target from -path, so a test can aim it at a folder of its own. The input files are
        // stored with full paths and do not depend on where the project lies.
        project.installPathType = project::kPathCommandLine;
        project.installDir = "<INSTALLDIR>";
        const std::string path = Path(name);
        EXPECT_TRUE(project::SaveProjectFile(path, project, nullptr));
        return path;
    }
    void Open(const std::string& path) {
        // The silent flag makes the document manager open the given path without asking for a
        // file.
        TheApp().DocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        Pump(100);
    }

    // Members are destroyed in reverse order, so the display, declared first, outlives the loop
    // and the other objects declared after it.
    qztest::PrivateDisplay display_;
    std::unique_ptr<wxGUIEventLoop> loop_;
    std::unique_ptr<wxEventLoopActivator> activator_;
    ScriptedChoosers choosers_;
    qztest::BoxRecorder boxes_;
};

TEST_F(WindowTest, FirstStartIsCentredAtLeast550By490WithTheThreeTabs) {
    const wxRect r = Frame()->GetRect();
    EXPECT_GE(r.width, 550);
    EXPECT_GE(r.height, 490);
    // The private screen is 1280 by 1024, with two pixels allowed for rounding. At the smallest
    // size of 550 by 490 the window would stand at 365, 267.
    EXPECT_NEAR(r.x, (1280 - r.width) / 2, 2);
    EXPECT_NEAR(r.y, (1024 - r.height) / 2, 2);
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "Unbenannt - QzPatch Standard");
    ASSERT_EQ(Sheet()->GetPageCount(), 3);
    EXPECT_EQ(Sheet()->GetTabControl()->GetPageText(0).utf8_string(), "Datei-Einstellung");
    EXPECT_EQ(Sheet()->GetTabControl()->GetPageText(1).utf8_string(), "Sonstiges");
    EXPECT_EQ(Sheet()->GetTabControl()->GetPageText(2).utf8_string(), "Erstellen");
    EXPECT_EQ(Sheet()->GetActiveIndex(), 0);
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0).utf8_string(),
              "Bereit (Drücken Sie F1 um die Online-Hilfe aufzurufen)");
    // Menu 128 with its German texts, in order.
    wxMenuBar* bar = Frame()->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), "&Datei");
    EXPECT_EQ(bar->GetMenuLabel(1).utf8_string(), "&Ansicht");
    EXPECT_EQ(bar->GetMenuLabel(2).utf8_string(), "&?");
    // An empty string stands for a separator, which has no label. "Letzte Datei" holds the place
    // of the recent files while there are none, and its item is expected to be disabled further
    // down.
    const std::vector<std::vector<std::string>> items = {
        {"&Neu", "Ö&ffnen...", "S&peichern", "Speichern &unter...", "", "Letzte Datei", "", "&Beenden"},
        {"&Symbolleiste", "S&tatusleiste"},
        {"Inf&o über QzPatchStd...", "", "Einstellungen...", "Test auf neue Version..."}};
    for (size_t m = 0; m < items.size(); ++m) {
        const wxMenuItemList& list = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(list.size(), items[m].size()) << m;
        size_t i = 0;
        for (const wxMenuItem* item : list) {
            // The item's label also holds its key after a tab. Cutting there leaves the text with
            // its mnemonic ampersand, which is part of the comparison.
            const std::string label = item->GetItemLabel().BeforeFirst('\t').utf8_string();
            EXPECT_EQ(label, items[m][i]) << m << " " << i;
            ++i;
        }
    }
    EXPECT_FALSE(bar->IsEnabled(app::kRecentFileFirstId));
    // The dialog is constructed but not shown. The two flags passed in have to come back unchanged
    // through LoadLastProject() and PackWithLzma().
    CSettingsDialog settings(Frame(), true, false);
    EXPECT_EQ(settings.GetTitle().utf8_string(), "Einstellungen");
    EXPECT_TRUE(settings.LoadLastProject());
    EXPECT_FALSE(settings.PackWithLzma());
    auto* lzma = dynamic_cast<wxCheckBox*>(settings.FindWindow(CSettingsDialog::IDC_PACK_LZMA));
    ASSERT_NE(lzma, nullptr);
    EXPECT_EQ(lzma->GetLabel().utf8_string(), "Patch mit LZMA packen (kleinere Patch-Programme)");
    // Every control of the first page lies inside the window's client area.
    const wxRect client(Frame()->Form()->GetScreenPosition(), Frame()->Form()->GetClientSize());
    for (wxWindow* child : Sheet()->FilePage()->GetChildren()) {
        if (!child->IsShown()) continue;
        SCOPED_TRACE(child->GetId());
        EXPECT_TRUE(client.Contains(child->GetScreenRect())) << child->GetLabel().utf8_string();
    }
    Shot("file-settings-page");
    Sheet()->ActivatePage(1);
    Shot("texts-page");
    Sheet()->ActivatePage(2);
    Shot("create-page");
}

TEST_F(WindowTest, OpenedProjectFillsBothPagesWithVersionAndChecksumOfTheFiles) {
    MakeVersionedFiles();
    project::Project project;
    project.fileName = "lager.dll";
    project.oldFileName = Path("in/lager.dll");
    project.newFileName = Path("in/lager-neu.dll");
    project.regPath = "HKEY_LOCAL_MACHINE\\Software\\Olvenar\\Lager\\InstallDir";
    project.patchName = "Update.exe";
    project.texts[2] = "Eigene Meldung";
    // Row 3 is stored as unticked while row 4 keeps the value of a new project. The list checked
    // below has to show one of each.
    project.textSelections[3] = 0;
    ASSERT_TRUE(project::SaveProjectFile(Path("lager.QzPatchStd"), project, nullptr));
    Open(Path("lager.QzPatchStd"));

    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "lager.QzPatchStd - QzPatch Standard");
    CProjektEinstellungen* page = Sheet()->FilePage();
    EXPECT_EQ(Control<CFileEdit>(page, CProjektEinstellungen::IDC_FILENAME)->GetValue(), "lager.dll");
    EXPECT_EQ(Control<CFileEdit>(page, CProjektEinstellungen::IDC_OLDFILE)->GetValue().utf8_string(),
              Path("in/lager.dll"));
    // The project sets no path type, so this is the choice a new project starts with. The choice
    // also decides which of the path fields can be edited: the registry field is enabled and the
    // fixed path is not.
    EXPECT_TRUE(Control<wxRadioButton>(page, CProjektEinstellungen::IDC_PATH_REGISTRY)->GetValue());
    EXPECT_TRUE(Control<CFileEdit>(page, CProjektEinstellungen::IDC_REGPATH)->IsEnabled());
    EXPECT_FALSE(Control<CFileEdit>(page, CProjektEinstellungen::IDC_FIXPATH)->IsEnabled());
    std::uint32_t oldCrc = 0, newCrc = 0;
    // The expected checksums are worked out from the files themselves and are not written into the
    // test. The text is plain %lx without leading zeros; "0x", eight digits and the closing zero
    // need 11 of the 16 characters.
    ASSERT_EQ(delta::FileChecksum(Path("in/lager.dll"), nullptr, &oldCrc), 0);
    ASSERT_EQ(delta::FileChecksum(Path("in/lager-neu.dll"), nullptr, &newCrc), 0);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(oldCrc));
    EXPECT_EQ(Control<wxStaticText>(page, CProjektEinstellungen::IDC_OLD_INFO)->GetLabel().utf8_string(),
              std::string("Version: 1.2, Checksumme: ") + hex);
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(newCrc));
    EXPECT_EQ(Control<wxStaticText>(page, CProjektEinstellungen::IDC_NEW_INFO)->GetLabel().utf8_string(),
              std::string("Version: 1.3.5, Checksumme: ") + hex);

    CSonstiges* texts = Sheet()->TextsPage();
    EXPECT_EQ(Control<wxTextCtrl>(texts, CSonstiges::IDC_PATCHNAME)->GetValue(), "Update.exe");
    EXPECT_EQ(Control<CFileEdit>(texts, CSonstiges::IDC_SAVEPATH)->GetValue(), "<DEFAULT>");
    wxListCtrl* list = texts->TextList();
    ASSERT_EQ(list->GetItemCount(), project::kStandardTextCount);
    EXPECT_EQ(list->GetItemText(2, 0).utf8_string(), project::StandardText(2));
    EXPECT_EQ(list->GetItemText(2, 1).utf8_string(), "Eigene Meldung");
    EXPECT_FALSE(list->IsItemChecked(3));
    EXPECT_TRUE(list->IsItemChecked(4));
    // wx reports a text set by the program as a change too. Opening a project fills the fields
    // this way, and that must not count as an edit.
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(SaveEnabled());
    Shot("file-settings-page-with-project");
}

TEST_F(WindowTest, MenuCommandsShowTheToolbarsImagesAndNoStockImagesOfTheToolkit) {
    wxMenuBar* bar = Frame()->GetMenuBar();
    // GTK 3 hides item images unless an item asks to show its image always.
    auto shown = [bar](int id) {
        wxMenuItem* item = bar->FindItem(id);
        // An item without an image is a plain GTK menu item, so the type check already answers
        // false for it. The image item type is deprecated in GTK 3, hence the warnings switched
        // off around the call.
        GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
        if (!widget || !GTK_IS_IMAGE_MENU_ITEM(widget)) return false;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        return gtk_image_menu_item_get_always_show_image(GTK_IMAGE_MENU_ITEM(widget)) == TRUE;
        G_GNUC_END_IGNORE_DEPRECATIONS
    };
    // The casts give the ids from the different enumerations one type, without which the braced
    // list has no element type to deduce.
    for (int id : {static_cast<int>(wxID_NEW), static_cast<int>(wxID_OPEN), static_cast<int>(wxID_SAVE),
                   static_cast<int>(wxID_ABOUT), static_cast<int>(app::ID_SETTINGS)})
        EXPECT_TRUE(shown(id)) << id;
    for (int id : {static_cast<int>(wxID_SAVEAS), static_cast<int>(app::ID_APP_EXIT), static_cast<int>(app::ID_CHECK_FOR_UPDATE)})
        EXPECT_FALSE(shown(id)) << id << " has no toolbar image";
}

TEST_F(WindowTest, TypingMarksTheProjectModifiedAndEnablesSave) {
    CFileEdit* name = Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME);
    // Simulated keys go to whichever window has the focus. The turns that follow let the focus
    // change take effect before the first key is sent.
    name->Text()->SetFocus();
    Pump(100);
    wxUIActionSimulator sim;
    sim.Text("tool.exe");
    // The keys travel through the X server and come back as events later, so the field is watched
    // until the whole text has arrived. Reading it at once could find part of the name.
    EXPECT_TRUE(PumpUntil("the typed name in the field", [&] { return name->GetValue() == "tool.exe"; }))
        << name->GetValue();
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(SaveEnabled());
    // The first copy from the page brings all seven values, the install text included.
    EXPECT_EQ(Doc()->Project().fileName, "tool.exe");
    EXPECT_EQ(Doc()->Project().installDir, "<INSTALLDIR>\\");

    Command(wxID_NEW);  // asks about the change: No
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatch Standard");
    EXPECT_EQ(boxes_.boxes()[0].text, "Änderungen in Unbenannt speichern?");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(name->GetValue(), "");
    // The start value of the install text belongs to the page as the program first shows it. After
    // "Neu" the field follows the new document, whose text is empty.
    EXPECT_EQ(Control<wxTextCtrl>(Sheet()->FilePage(), CProjektEinstellungen::IDC_INSTALLDIR)->GetValue(), "");
}

TEST_F(WindowTest, TheFirstProjectSavedWithItsFilePageUntouchedKeepsThePagesStartValues) {
    // Only the texts page changes; the file page still shows its start values, and the save takes them.
    Control<wxTextCtrl>(Sheet()->TextsPage(), CSonstiges::IDC_PATCHNAME)->SetValue("Update.exe");
    ASSERT_TRUE(Doc()->IsModified());
    // The answer has no extension, and the project is read back as first.QzPatchStd, so saving has
    // to add it.
    choosers_.answers = {Path("first")};
    Command(wxID_SAVE);
    project::Project saved;
    ASSERT_TRUE(project::LoadProjectFile(Path("first.QzPatchStd"), &saved, nullptr));
    EXPECT_EQ(saved.installDir, "<INSTALLDIR>\\");
    EXPECT_EQ(saved.installPathType, project::kPathRegistry);
    EXPECT_EQ(saved.patchName, "Update.exe");
}

TEST_F(WindowTest, SaveAsAndOpenRoundTripByteForByteWithTheProjectFileWriter) {
    // Angle brackets, an ampersand, both kinds of quotes and a letter outside ASCII have to
    // survive the way into the file and back into the field.
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->SetValue(wxString::FromUTF8("a<b>&c'\"ä.exe"));
    Control<wxRadioButton>(Sheet()->FilePage(), CProjektEinstellungen::IDC_PATH_FIXED)->SetValue(true);
    // Setting a radio button from code raises no event in wx. It is sent by hand so that the page
    // takes over the new path type as it would after a click.
    wxCommandEvent radio(wxEVT_RADIOBUTTON, CProjektEinstellungen::IDC_PATH_FIXED);
    Control<wxRadioButton>(Sheet()->FilePage(), CProjektEinstellungen::IDC_PATH_FIXED)->ProcessWindowEvent(radio);
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FIXPATH)->SetValue("/opt/lager/");
    ASSERT_TRUE(Doc()->IsModified());

    choosers_.answers = {Path("proj")};
    Command(wxID_SAVE);  // no path yet: the save dialog
    ASSERT_EQ(choosers_.fileChoices.size(), 1u);
    EXPECT_FALSE(choosers_.fileChoices[0].openMode);
    EXPECT_EQ(choosers_.fileChoices[0].initialPath, Path("program/Project/"));
    EXPECT_EQ(choosers_.fileChoices[0].filter,
              "Dateityp QzPatchStd (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||");
    const std::string saved = Path("proj.QzPatchStd");
    EXPECT_EQ(ReadFile(saved), project::ComposeProjectFile(Doc()->Project()));
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Doc()->PathName(), saved);
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "proj.QzPatchStd - QzPatch Standard");
    EXPECT_EQ(Doc()->Project().installPathType, project::kPathFixed);

    // Kept for the comparison after the file has been opened and saved again. A value that changes
    // on loading or on writing would show up as different bytes.
    const std::string bytes = ReadFile(saved);
    Command(wxID_NEW);
    EXPECT_EQ(Doc()->Project().fileName, "");
    choosers_.answers = {saved};
    Command(wxID_OPEN);
    ASSERT_EQ(choosers_.fileChoices.size(), 2u);
    EXPECT_EQ(choosers_.fileChoices[1].title, "Projekt laden");
    EXPECT_EQ(choosers_.fileChoices[1].filter,
              "SetUp-Dateien (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||");
    EXPECT_EQ(choosers_.fileChoices[1].initialPath, Path("program/Project/"));
    EXPECT_EQ(Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->GetValue().utf8_string(),
              "a<b>&c'\"ä.exe");
    // No box has appeared up to here, so "Neu" after a save asked nothing and the file opened
    // without a message.
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_FALSE(Doc()->IsModified());
    // Saving again writes the same bytes, and the open dialog now starts in the project's folder.
    Command(wxID_SAVEAS);
    // The open before this used up the last answer, so the first "Speichern unter" is cancelled.
    // It still leaves a request behind, which makes three; the second one gets a path and writes
    // the file.
    EXPECT_EQ(choosers_.fileChoices.size(), 3u);
    choosers_.answers = {saved};
    Command(wxID_SAVEAS);
    EXPECT_EQ(ReadFile(saved), bytes);
    choosers_.answers = {""};
    Command(wxID_OPEN);
    EXPECT_EQ(choosers_.fileChoices.back().initialPath, dir_ + "/");
    // The recent-file list has it, in the profile too.
    wxFileConfig profile("QzPatchStd", "Olvenar", wxString::FromUTF8(Path("profile.ini")), {},
                         wxCONFIG_USE_LOCAL_FILE);
    // Read through a separate wxFileConfig on the same file, so the entry must already be on disk
    // and not merely in the program's memory.
    EXPECT_EQ(profile.Read("/Recent File List/File1").utf8_string(), saved);
    wxMenuItem* recent = Frame()->GetMenuBar()->FindItem(app::kRecentFileFirstId);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetItemLabel().utf8_string(), "&1 " + saved);
    EXPECT_TRUE(recent->IsEnabled());
}

TEST_F(WindowTest, ReadOnlyProjectIsRefusedWithTheMessageAndStaysUnchanged) {
    WriteFile(Path("locked.QzPatchStd"), "unchanged");
    ASSERT_EQ(platform::SetReadOnly(Path("locked.QzPatchStd"), true), platform::kOk);
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->SetValue("x.exe");
    choosers_.answers = {Path("locked.QzPatchStd")};
    Command(wxID_SAVEAS);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatcher Standard");
    EXPECT_EQ(boxes_.boxes()[0].text, Path("locked.QzPatchStd") + "\nDatei ließ sich nicht speichern!");
    EXPECT_EQ(ReadFile(Path("locked.QzPatchStd")), "unchanged");
    // A failed save must not clear the modified mark, or the change could be closed away without a
    // question.
    EXPECT_TRUE(Doc()->IsModified());
    (void)platform::SetReadOnly(Path("locked.QzPatchStd"), false);
}

TEST_F(WindowTest, TextsPageChoicesReachTheProjectFileAndThePatchProgram) {
    MakeVersionedFiles();
    Open(ProjectWithFiles("lager.QzPatchStd"));
    CSonstiges* texts = Sheet()->TextsPage();
    Sheet()->ActivatePage(1);
    Pump(100);
    wxListCtrl* list = texts->TextList();
    // Typing without a selected row goes nowhere.
    Control<wxTextCtrl>(texts, CSonstiges::IDC_OWN)->SetValue("verloren");
    EXPECT_FALSE(Doc()->IsModified());
    // Row 1 (success) unticked by a click on its box; row 2 (file missing) gets an own text.
    wxRect row;
    // The simulator works in screen coordinates, so the point is converted from the list. It aims
    // 14 pixels into the row, at half its height, where the check box is expected.
    ASSERT_TRUE(list->GetItemRect(1, row));
    wxUIActionSimulator sim;
    const wxPoint box = list->ClientToScreen(wxPoint(row.x + 14, row.y + row.height / 2));
    sim.MouseMove(box);
    Pump(50);
    sim.MouseClick();
    // A theme whose box sits elsewhere: set the state as the box would.
    if (!PumpUntil("the click to untick row 1", [&] { return !list->IsItemChecked(1); }, std::chrono::seconds(10))) {
        // The ten seconds above are allowed to run out without failing the test. Whichever way the
        // tick is removed, the project has to follow, which the checks after this block look at.
        list->CheckItem(1, false);
        Pump(50);
    }
    EXPECT_FALSE(list->IsItemChecked(1));
    EXPECT_EQ(Doc()->Project().textSelections[1], 0);
    EXPECT_TRUE(Doc()->IsModified());
    // Selecting the row ties the two text fields to it: the standard text is shown in one, and
    // what goes into the other becomes this row's own text.
    list->SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Pump(50);
    EXPECT_EQ(Control<wxTextCtrl>(texts, CSonstiges::IDC_STANDARD)->GetValue().utf8_string(),
              project::StandardText(2));
    Control<wxTextCtrl>(texts, CSonstiges::IDC_OWN)->SetValue("Kein Lager hier.");
    // The second column follows the field at once, without leaving the field or choosing another
    // row.
    EXPECT_EQ(list->GetItemText(2, 1).utf8_string(), "Kein Lager hier.");
    Shot("texts-page-edited");

    choosers_.answers = {Path("lager.QzPatchStd")};
    Command(wxID_SAVE);
    project::Project stored;
    ASSERT_TRUE(project::LoadProjectFile(Path("lager.QzPatchStd"), &stored, nullptr));
    EXPECT_EQ(stored.textSelections[1], 0);
    EXPECT_EQ(stored.texts[1], project::StandardText(1));  // unticked, the text stays
    EXPECT_EQ(stored.texts[2], "Kein Lager hier.");

    Command(app::ID_BUILD);
    // The build folder takes its name from the old file without its extension, so lager.dll ends
    // up in Patch/lager.
    const std::string setup = Path("program/Patch/lager/Setup.exe");
    ASSERT_TRUE(platform::Exists(setup));
    ASSERT_EQ(platform::CreateFolder(Path("installed")), platform::kOk);
    ASSERT_EQ(platform::CopyFileTo(Path("in/lager.dll"), Path("installed/lager.dll"), false), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(Path("empty")), platform::kOk);
    auto run = [this, &setup](const std::string& folder) {
        // Without DISPLAY the patch program cannot open a window and its messages can be read from
        // the error output. Input comes from /dev/null, so it cannot wait for a key.
        const std::string command = "env -u DISPLAY " + Quote(setup) + " -path " + Quote(folder) + " >" +
                                    Quote(Path("run.out")) + " 2>" + Quote(Path("run.err")) + " </dev/null";
        const int status = std::system(command.c_str());
        // A program ended by a signal has no exit code. It gives -1, which none of the expected
        // codes equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The exit code tells the outcomes apart: 1 goes with a file that has been updated, 2 with a
    // folder in which the file is missing. In the second case the message must be the project's
    // own text for row 2.
    EXPECT_EQ(run(Path("installed")), 1);
    EXPECT_EQ(ReadFile(Path("installed/lager.dll")), ReadFile(Path("in/lager-neu.dll")));
    EXPECT_EQ(ReadFile(Path("run.err")).find(project::StandardText(1)), std::string::npos)
        << "an unticked text is silent";
    EXPECT_EQ(run(Path("empty")), 2);
    EXPECT_NE(ReadFile(Path("run.err")).find("Kein Lager hier."), std::string::npos) << ReadFile(Path("run.err"));
}

TEST_F(WindowTest, BuildOnTheCreatePageLogsAsTheConsoleDoesAndWritesAWorkingPatchProgram) {
    MakeVersionedFiles();
    const std::string projectPath = ProjectWithFiles("lager.QzPatchStd");
    Open(projectPath);
    EXPECT_EQ(Sheet()->GetActiveIndex(), 0);
    Command(app::ID_BUILD);
    EXPECT_EQ(Sheet()->GetActiveIndex(), 2) << "the build shows the create page";
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Abgeschlossen");
    EXPECT_EQ(Sheet()->CreatePage()->OverallGauge()->GetValue(), 100);
    Shot("finished-build");
    EXPECT_EQ(qztest::SortedNames(Path("program/Patch/lager")), std::vector<std::string>{"Setup.exe"});
    // Read into memory before the console builds the same project, so the run further down tests
    // the window's result whatever the second build writes.
    const std::string windowSetup = ReadFile(Path("program/Patch/lager/Setup.exe"));

    // The console front end of the same program, on the same project.
    const std::string console = std::string(QZ_DIST_DIR) + "/QzPatchStd";
    // The target matches the Linux patcher that SetUp puts in front for the window. The two logs
    // are compared line by line, so both builds have to do the same work.
    const std::string command = "env -u DISPLAY " + Quote(console) + " " + Quote(projectPath) +
                                " -compile -quit -target linux >" + Quote(Path("console.out")) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream consoleLog(ReadFile(Path("console.out")));
    std::vector<std::string> consoleLines;
    for (std::string line; std::getline(consoleLog, line);) consoleLines.push_back(line);
    EXPECT_EQ(lines, consoleLines);

    ASSERT_EQ(platform::CreateFolder(Path("installed")), platform::kOk);
    ASSERT_EQ(platform::CopyFileTo(Path("in/lager.dll"), Path("installed/lager.dll"), false), platform::kOk);
    WriteFile(Path("Setup.exe"), windowSetup);
    // The copy was written as an ordinary file and needs the execute bit before it can be started.
    ASSERT_EQ(std::system(("chmod +x " + Quote(Path("Setup.exe"))).c_str()), 0);
    const int status = std::system(("env -u DISPLAY " + Quote(Path("Setup.exe")) + " -quiet -path " +
                                    Quote(Path("installed")) + " </dev/null")
                                       .c_str());
    // Even with -quiet the code is 1 for an updated file, so a caller can rely on the code when
    // nothing is displayed.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(ReadFile(Path("installed/lager.dll")), ReadFile(Path("in/lager-neu.dll")));
}

TEST_F(WindowTest, EscapeDuringABuildAsksAndYesCancelsIt) {
    // Files large enough that the build is still running when the key comes.
    std::string oldBytes(24 << 20, '\0');
    // A small generator with a fixed seed gives the same bytes in each run. They look random, so
    // packing cannot shorten the work much. The top byte of the state is used because the low bits
    // of such a generator repeat after a few steps.
    std::uint32_t seed = 12345;
    for (char& c : oldBytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    std::string newBytes = oldBytes;
    // Changes one byte in every 4096, which makes 6144 differences over the 24 MiB. XOR with a
    // value other than zero is certain to alter the byte.
    for (std::size_t i = 0; i < newBytes.size(); i += 4096) newBytes[i] ^= 0x5A;
    WriteFile(Path("in/lager.dll"), oldBytes);
    WriteFile(Path("in/lager-neu.dll"), newBytes);
    Open(ProjectWithFiles("lager.QzPatchStd"));

    // The key goes down once the build has begun and comes up when the question is shown.
    wxUIActionSimulator sim;
    bool pressed = false;
    wxTimer timer;
    bool busy = false, closed = true, newEnabled = true;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The build handles events while it works, so the timer fires inside the command. Three
        // status lines show that the build is under way, and the flag lets the rest of the handler
        // run once.
        if (pressed || StatusLines().size() < 3) return;
        pressed = true;
        // Meanwhile the window cannot be closed and no new project started.
        busy = Frame()->IsBusy();
        // Close(false) lets the frame refuse, and the result says whether it did. The value starts
        // as true so that a handler that did not run cannot pass the check below.
        closed = Frame()->Close(false);
        newEnabled = Frame()->GetToolBar()->GetToolEnabled(wxID_NEW) ||
                     Frame()->GetToolBar()->GetToolEnabled(wxID_OPEN);
        // An open now would close the project under the build: it does nothing.
        choosers_.answers = {Path("lager.QzPatchStd")};
        // An answer is ready in the queue, so an open that got through would go all the way. The
        // empty list of file choices afterwards shows that the dialog was not even asked for.
        wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
        Frame()->ProcessWindowEvent(open);
        sim.KeyDown(WXK_ESCAPE);
    });
    // The release has to come from inside the box, because the test's own code does not continue
    // until the build command returns.
    boxes_.OnBox([&sim] { sim.KeyUp(WXK_ESCAPE); });
    boxes_.Answer({platform::BoxAnswer::Yes});
    timer.Start(5);
    Command(app::ID_BUILD);
    // Stopped before the checks, since the handler works on the local variables of this test by
    // reference.
    timer.Stop();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(newEnabled);
    EXPECT_TRUE(choosers_.fileChoices.empty());
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Wollen Sie den Vorgang abbrechen?");
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatcher Standard");
    EXPECT_EQ(boxes_.boxes()[0].buttons, platform::BoxButtons::YesNo);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Aufräumen...");
    // A cancelled build ends with the same last line as a finished one. What tells them apart is
    // the line about tidying up before it and the absence of Setup.exe.
    EXPECT_EQ(lines.back(), "Abgeschlossen");
    EXPECT_FALSE(platform::Exists(Path("program/Patch/lager/Setup.exe")));
    EXPECT_FALSE(Frame()->IsBusy());
}

TEST_F(WindowTest, ExplorerWithoutABuildFolderSaysSo) {
    MakeVersionedFiles();
    Open(ProjectWithFiles("lager.QzPatchStd"));
    Sheet()->ActivatePage(2);
    Sheet()->CreatePage()->OpenBuildFolder();
    // The project has been opened but not built, so its folder under program/Patch does not exist
    // yet.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Verzeichnis ließ sich nicht öffnen?");
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatcher Standard");
    EXPECT_TRUE(boxes_.boxes()[0].topmost);
}

TEST_F(WindowTest, SavePathBrowseWithCtrlGivesDefaultAndOtherwiseAFolderWithSeparator) {
    MakeVersionedFiles();
    Open(ProjectWithFiles("lager.QzPatchStd"));
    CFileEdit* savePath = Control<CFileEdit>(Sheet()->TextsPage(), CSonstiges::IDC_SAVEPATH);
    choosers_.answers = {Path("out")};
    savePath->Browse();
    ASSERT_EQ(choosers_.folderTitles.size(), 1u);
    EXPECT_EQ(choosers_.folderTitles[0], "Wählen Sie das Verzeichnis");
    // The project's save path is still "<DEFAULT>", so the choice begins at the folder the build
    // would use: Patch, then the old file's name without its extension.
    EXPECT_EQ(choosers_.folderStarts[0], Path("program/Patch/lager"));
    // The chosen folder has no separator at its end. It is added before the value reaches the
    // field and the project.
    EXPECT_EQ(savePath->GetValue().utf8_string(), Path("out") + "/");
    EXPECT_EQ(Doc()->Project().patchSavePath, Path("out") + "/");
    EXPECT_TRUE(Doc()->IsModified());
    // A cancelled choice changes nothing.
    choosers_.answers = {""};
    savePath->Browse();
    EXPECT_EQ(Doc()->Project().patchSavePath, Path("out") + "/");
}

TEST_F(WindowTest, FileNameBrowseKeepsOnlyTheNameAndNewFileStartsAtTheOldOne) {
    MakeVersionedFiles();
    CProjektEinstellungen* page = Sheet()->FilePage();
    choosers_.answers = {Path("in/lager.dll")};
    Control<CFileEdit>(page, CProjektEinstellungen::IDC_OLDFILE)->Browse();
    EXPECT_EQ(Doc()->Project().oldFileName, Path("in/lager.dll"));
    // The comma is part of the search, so that a longer version beginning with 1.2 would not
    // match.
    EXPECT_NE(Control<wxStaticText>(page, CProjektEinstellungen::IDC_OLD_INFO)->GetLabel().Find("Version: 1.2,"),
              wxNOT_FOUND);
    choosers_.answers = {""};
    Control<CFileEdit>(page, CProjektEinstellungen::IDC_NEWFILE)->Browse();
    // The field for the new file is empty, so its dialog starts from the old file. The cancelled
    // choice is enough to see this, as the request is recorded all the same.
    EXPECT_EQ(choosers_.fileChoices.back().initialPath, Path("in/lager.dll"));
    EXPECT_EQ(choosers_.fileChoices.back().filter, "Alle Dateien (*.*)|*.*||");
    // Ctrl with the full stop in the field opens the choice as the button does.
    choosers_.answers = {Path("in/lager-neu.dll")};
    Control<CFileEdit>(page, CProjektEinstellungen::IDC_FILENAME)->Text()->SetFocus();
    Pump(100);
    wxUIActionSimulator sim;
    sim.Char('.', wxMOD_CONTROL);
    // The chooser returns a full path, but this field keeps the name alone. The key arrives
    // through the X server, hence the wait.
    EXPECT_TRUE(PumpUntil("the chosen file's name in the project",
                          [&] { return Doc()->Project().fileName == "lager-neu.dll"; }))
        << Doc()->Project().fileName;
    // A dropped file replaces the text but leaves the info label as it was.
    const wxString label = Control<wxStaticText>(page, CProjektEinstellungen::IDC_OLD_INFO)->GetLabel();
    // The label still shows the version and checksum of the file chosen by the button, while the
    // project already names the dropped one.
    Control<CFileEdit>(page, CProjektEinstellungen::IDC_OLDFILE)->DropFile(wxString::FromUTF8(Path("in/lager-neu.dll")));
    EXPECT_EQ(Doc()->Project().oldFileName, Path("in/lager-neu.dll"));
    EXPECT_EQ(Control<wxStaticText>(page, CProjektEinstellungen::IDC_OLD_INFO)->GetLabel(), label);
}

TEST_F(WindowTest, UpdateCheckWithoutTheToolSaysSoAfterWritingItsParameters) {
    Command(app::ID_CHECK_FOR_UPDATE);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Update ließ sich nicht starten?");
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatcher Standard");
    // The parameter file is there even though the tool could not be started, so it is written
    // before the start is tried.
    const std::string script = ReadFile(Path("program/UpdateDir/udt_scr.ini"));
    EXPECT_NE(script.find("ApplicationName=QzPatchStandard"), std::string::npos) << script;
    EXPECT_NE(script.find("[qzpatchstd.zip]"), std::string::npos) << script;
}

TEST_F(WindowTest, F1OpensThePagesTopicInTheViewerOrSaysTheViewerIsMissing) {
    // The program folder has no Tools folder at this point, so the help command has nothing to
    // start.
    Command(wxID_HELP);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Vistrel nicht gefunden?");
    EXPECT_EQ(boxes_.boxes()[0].caption, "QzPatch Standard");

    // A stand-in viewer that writes down its command line.
    ASSERT_EQ(platform::CreateFolder(Path("program/Tools")), platform::kOk);
    const std::string viewer = Path("program/Tools/Vistrel");
    // The script writes to a temporary name and renames it at the end, so the test cannot see a
    // half-written file. The bar after each argument makes the borders visible, even where an
    // argument contains spaces.
    WriteFile(viewer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >\"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);
    const char* const topics[] = {"Dateien.html", "Sonstiges.html", "Erstellen.html"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(topics[page]);
        (void)platform::RemoveFile(viewer + ".args");
        // The output of the previous page has been removed just before this. Otherwise the wait
        // below would be satisfied by the old file.
        Sheet()->ActivatePage(page);
        Command(wxID_HELP);
        EXPECT_TRUE(PumpUntil("the stand-in viewer's command line in " + viewer + ".args",
                              [&] { return platform::Exists(viewer + ".args"); }));
        EXPECT_EQ(ReadFile(viewer + ".args"), "-titel|QzPatch Standard - Online-Hilfe|-chmfile|" + Path("program/QzPatcher.chm") +
                                                 "|-htmlfile|" + topics[page] + "|-startfile|hilfe.html|");
    }
    // The one box is the message from before the viewer was there. None of the three later calls
    // has added another.
    EXPECT_EQ(boxes_.boxes().size(), 1u);
}

TEST_F(WindowTest, RegistryValueChooserOffersTheStoreAndReturnsThePathAsGiven) {
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::LocalMachine, "Software\\Olvenar\\Lager",
                                          "InstallDir", "/opt/lager"),
              platform::kOk);
    const std::string start = "HKEY_CURRENT_USER\\Software\\Olvenar\\Ziel";
    // The start value is not in the store. The dialog hands it back as it came for as long as no
    // row is selected.
    CRegistryValueDialog dialog(Frame(), start);
    EXPECT_EQ(dialog.Value(), start);
    // The list is found by its type among the dialog's children.
    wxListCtrl* list = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* found = dynamic_cast<wxListCtrl*>(child)) list = found;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    // The first column shows the key without the value's name. The result after selecting the row
    // joins the two into one path.
    EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), "HKEY_LOCAL_MACHINE\\Software\\Olvenar\\Lager");
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump(50);
    EXPECT_EQ(dialog.Value(), "HKEY_LOCAL_MACHINE\\Software\\Olvenar\\Lager\\InstallDir");
}

TEST_F(WindowTest, TheSettingsDialogKeepsSigningAndTheSelfTestInTheProfileAndTheNextBuildTestsTheProgram) {
    app::ProfileOptions stored;
    stored.signing.certificate = Path("keys/vendor.p12");
    stored.signing.passwordSource = "env:QZ_VENDOR_PASS";
    stored.signing.timestampUrl = "http://ts.example/rfc3161";
    // Signing is off in these options, yet the certificate, the password source and the time stamp
    // address are filled in. They have to outlast being switched off, and the fields show them
    // while disabled.
    CSettingsDialog dialog(Frame(), false, false, stored);
    auto* selfTest = Control<wxCheckBox>(&dialog, CSettingsDialog::IDC_SELF_TEST);
    auto* sign = Control<wxCheckBox>(&dialog, CSettingsDialog::IDC_SIGN);
    auto* kind = Control<wxChoice>(&dialog, CSettingsDialog::IDC_PASSWORD_KIND);
    auto* source = Control<wxTextCtrl>(&dialog, CSettingsDialog::IDC_PASSWORD_SOURCE);
    ASSERT_TRUE(selfTest && sign && kind && source);
    EXPECT_EQ(selfTest->GetLabel().utf8_string(), "Patch-Programm vor dem Speichern testen");
    EXPECT_EQ(sign->GetLabel().utf8_string(), "Patch-Programm signieren");
    // The prefix of the stored source selects the entry in the list, and the rest goes into the
    // text field: "env:" becomes "Umgebungsvariable" with the variable's name beside it.
    EXPECT_EQ(kind->GetStringSelection().utf8_string(), "Umgebungsvariable");
    EXPECT_EQ(source->GetValue().utf8_string(), "QZ_VENDOR_PASS");
    EXPECT_FALSE(source->IsEnabled()) << "the fields wait for the check box";
    sign->SetValue(true);
    // SetValue raises no event on a check box either, so the handler that enables the fields has
    // to be called through a made-up one.
    wxCommandEvent checked(wxEVT_CHECKBOX, CSettingsDialog::IDC_SIGN);
    checked.SetEventObject(sign);
    sign->ProcessWindowEvent(checked);
    EXPECT_TRUE(source->IsEnabled());
    dialog.Show();
    Shot("settings-dialog", &dialog);
    dialog.Hide();
    app::ProfileOptions chosen = dialog.Options();
    EXPECT_TRUE(chosen.sign);
    EXPECT_EQ(chosen.signing.certificate, stored.signing.certificate);
    EXPECT_EQ(chosen.signing.passwordSource, "env:QZ_VENDOR_PASS");
    EXPECT_EQ(chosen.signing.timestampUrl, "http://ts.example/rfc3161");
    // The first entry stands for a password file. Options() puts the source together from both
    // controls again, this time with "file:" in front.
    kind->SetSelection(0);
    source->SetValue(wxString::FromUTF8(Path("keys/pass.txt")));
    EXPECT_EQ(dialog.Options().signing.passwordSource, "file:" + Path("keys/pass.txt"));

    // Confirmed: in the profile at once, the password's source only. The next build tests its program.
    chosen.sign = false;
    chosen.selfTest = true;
    TheApp().SetProfileOptions(chosen);
    const std::string profile = ReadFile(Path("profile.ini"));
    // The searched text runs over the line break, so SelfTest has to be the first entry of its
    // section. The password line after it holds the name of the variable and not its content.
    EXPECT_NE(profile.find("[Build]\nSelfTest=1\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("PasswordSource=env:QZ_VENDOR_PASS\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Enabled=0\n"), std::string::npos) << profile;
    MakeVersionedFiles();
    Open(ProjectWithFiles("lager.QzPatchStd"));
    Command(app::ID_BUILD);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Abgeschlossen");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "OK: Selbsttest bestanden (erster Lauf aktualisiert, zweiter Lauf bereits neu)"),
              lines.end());
    // The self-test runs the finished program, and nothing from those runs may stay behind in the
    // build folder.
    EXPECT_EQ(qztest::SortedNames(Path("program/Patch/lager")), std::vector<std::string>{"Setup.exe"});
}

TEST_F(WindowTest, AboutBoxShowsTheProgramVersion) {
    CAboutBox box(Frame());
    EXPECT_EQ(box.GetTitle().utf8_string(), "Info über QzPatchStd");
    auto* label = dynamic_cast<wxStaticText*>(box.FindWindow(1000));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel().utf8_string(), "QzPatch Standard Version V1.1.160");
}

// With "Letztes Dokument beim Start laden" on, a start without a file opens File1.
class LastProjectStart : public WindowTest {
protected:
    // Leaves what an earlier run would have left: the setting to load the last project, xz as the
    // packing, a project on disk, and a profile whose first recent file points at it.
    void PrepareStart() override {
        ASSERT_TRUE(app::WriteSettingsFile(Path("program/qzpatchstd.ini"), {true, pipeline::DeltaPacking::kXz}));
        project::Project project;
        project.fileName = "zuletzt.exe";
        ASSERT_TRUE(project::SaveProjectFile(Path("last.QzPatchStd"), project, nullptr));
        WriteFile(Path("profile.ini"), "[Recent File List]\nFile1=" + Path("last.QzPatchStd") + "\n");
    }
};

TEST_F(LastProjectStart, OpensTheFirstRecentFile) {
    // The body opens nothing itself. The document was loaded while SetUp was starting the program.
    EXPECT_EQ(Doc()->PathName(), Path("last.QzPatchStd"));
    EXPECT_EQ(Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->GetValue(),
              "zuletzt.exe");
    EXPECT_TRUE(TheApp().LoadLastProject());
    EXPECT_EQ(TheApp().BuildDeltaPacking(), pipeline::DeltaPacking::kXz);
}

// The real program under the private display: unattended builds end by themselves.
class WindowProgram : public qztest::TestFolder {
protected:
    // Runs the built program on the private display with HOME in the test's folder, so its profile
    // lands there. If the window does not end by itself, timeout stops it after 120 seconds with
    // code 124, and the comparison fails instead of hanging.
    int Run(const std::string& arguments) {
        const std::string command = "DISPLAY=" + display_.Name() + " HOME=" + Quote(dir_) +
                                    " NO_AT_BRIDGE=1 timeout 120 " + Quote(std::string(QZ_DIST_DIR) + "/QzPatchStd") +
                                    " " + arguments + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err"));
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    qztest::PrivateDisplay display_;
};

TEST_F(WindowProgram, CompileQuitWithADisplayEndsByItselfWithTheBuildsResult) {
    ASSERT_FALSE(display_.Name().empty());
    // An old file that is not there: the build fails, the window still ends.
    project::Project missing;
    // The build folder lies in the shared output folder and is named after the old file. The
    // process id in the name keeps tests running at the same time out of each other's folders.
    missing.oldFileName = Path("nicht-da-" + std::to_string(getpid()) + ".bin");
    missing.newFileName = Path("neu.bin");
    ASSERT_TRUE(project::SaveProjectFile(Path("missing.QzPatchStd"), missing, nullptr));
    EXPECT_EQ(Run(Quote(Path("missing.QzPatchStd")) + " -compile -quit"), 1) << ReadFile(Path("err"));
    EXPECT_EQ(ReadFile(Path("out")), "") << "the log is in the window";

    WriteFile(Path("win-" + std::to_string(getpid()) + ".bin"), std::string(5000, 'a'));
    WriteFile(Path("neu.bin"), std::string(5000, 'a') + "b");
    project::Project good;
    good.oldFileName = Path("win-" + std::to_string(getpid()) + ".bin");
    good.newFileName = Path("neu.bin");
    ASSERT_TRUE(project::SaveProjectFile(Path("good.QzPatchStd"), good, nullptr));
    EXPECT_EQ(Run(Quote(Path("good.QzPatchStd")) + " -compile -quit"), 0) << ReadFile(Path("err"));
    // The folder's name is the old file's without .bin, as the code that looks for the result has
    // to know.
    const std::string built = std::string(QZ_DIST_DIR) + "/Patch/win-" + std::to_string(getpid());
    // "MZ" are the first two bytes of a Windows program. With no -target on the command line, that
    // is what the build produces.
    EXPECT_EQ(ReadFile(built + "/Setup.exe").substr(0, 2), "MZ");
    qztest::RemoveTree(built);
    qztest::RemoveTree(std::string(QZ_DIST_DIR) + "/Patch/nicht-da-" + std::to_string(getpid()));
}

TEST_F(WindowProgram, SecondStartRestoresThePlacementOfTheFirst) {
    ASSERT_FALSE(display_.Name().empty());
    project::Project missing;
    missing.oldFileName = Path("nicht-da-" + std::to_string(getpid()) + ".bin");
    ASSERT_TRUE(project::SaveProjectFile(Path("p.QzPatchStd"), missing, nullptr));
    // The build fails because its old file is missing, which is the quickest way to a window that
    // opens, closes and stores its placement.
    ASSERT_EQ(Run(Quote(Path("p.QzPatchStd")) + " -compile -quit"), 1);
    const std::string profile = Path(".QzPatchStd");
    wxFileConfig first("QzPatchStd", "Olvenar", wxString::FromUTF8(profile), {}, wxCONFIG_USE_LOCAL_FILE);
    const long left = first.ReadLong("/MainWnd/Left", -1), top = first.ReadLong("/MainWnd/Top", -1);
    const long right = first.ReadLong("/MainWnd/Right", -1), bottom = first.ReadLong("/MainWnd/Bottom", -1);
    EXPECT_GE(right - left, 550);
    EXPECT_GE(bottom - top, 490);
    // The same centring as in the window's own first-start test, worked out from the stored edges:
    // the width is right minus left, the height bottom minus top.
    EXPECT_LE(std::labs(left - (1280 - (right - left)) / 2), 2);
    EXPECT_LE(std::labs(top - (1024 - (bottom - top)) / 2), 2);

    // Moved and enlarged by the user: the next start comes back there.
    first.Write("/MainWnd/Left", 40L);
    first.Write("/MainWnd/Top", 30L);
    // The profile stores edges and not sizes. A width of 700 from 40 gives 740 on the right, and a
    // height of 600 from 30 gives 630 at the bottom.
    first.Write("/MainWnd/Right", 40L + 700);
    first.Write("/MainWnd/Bottom", 30L + 600);
    // The changes are in this object's memory until they are flushed, and the program started next
    // reads the file.
    first.Flush();
    ASSERT_EQ(Run(Quote(Path("p.QzPatchStd")) + " -compile -quit"), 1);
    // A new object is needed, since the first one keeps what it read earlier and would not show
    // what the second run wrote.
    wxFileConfig second("QzPatchStd", "Olvenar", wxString::FromUTF8(profile), {}, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(second.ReadLong("/MainWnd/Left", -1), 40);
    EXPECT_EQ(second.ReadLong("/MainWnd/Top", -1), 30);
    EXPECT_EQ(second.ReadLong("/MainWnd/Right", -1), 740);
    EXPECT_EQ(second.ReadLong("/MainWnd/Bottom", -1), 630);
    qztest::RemoveTree(std::string(QZ_DIST_DIR) + "/Patch/nicht-da-" + std::to_string(getpid()));
}

}  // namespace

TEST_F(WindowProgram, ExitClosesARunningHelpViewer) {
    const std::string viewer = std::string(QZ_DIST_DIR) + "/Tools/Vistrel";
    const std::string help = std::string(QZ_DIST_DIR) + "/QzPatcher.chm";
    if (!platform::Exists(viewer) || !platform::Exists(help)) GTEST_SKIP() << "the viewer or the help file is not built";
    ASSERT_FALSE(display_.Name().empty());
    // The viewer and the builder meet in this test's own folder for locks and sockets.
    ASSERT_EQ(platform::CreatePrivateFolder(Path("run")), platform::kOk);
    // Set before the fork, so that both the viewer in the child and the builder started later by
    // Run() inherit the same folders.
    setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    // One viewer per display: the test looks for it, and the builder asks it, on its display.
    setenv("DISPLAY", display_.Name().c_str(), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", dir_.c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        execl(viewer.c_str(), viewer.c_str(), "-titel", "Hilfe", "-chmfile", help.c_str(), "-htmlfile", "hilfe.html",
              static_cast<char*>(nullptr));
        // Reached when execl fails. _exit ends the child without running the exit handlers and
        // flushing the output buffers it shares in copy with the test program.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The builder finds the viewer as its window answers the question, once the window is shown.
    platform::InstanceWindow window;
    EXPECT_TRUE(qztest::WaitFor("the viewer to answer " + std::string(handover::kViewerQuestion), qztest::kPatience,
                                [&](std::string* seen) {
                                    // The wait has two stages, and the text left in seen tells
                                    // which of them was not reached: first the lock has to exist,
                                    // then a window has to answer the question.
                                    if (!platform::InstanceLockExists(handover::kViewerLockName)) {
                                        *seen = "no viewer lock";
                                        return false;
                                    }
                                    *seen = "its lock but no answer";
                                    return platform::FindInstanceWindow(handover::kViewerLockName,
                                                                        handover::kViewerQuestion,
                                                                        handover::kViewerFindTimeoutMs, &window);
                                }));

    project::Project missing;
    ASSERT_TRUE(project::SaveProjectFile(Path("p.QzPatchStd"), missing, nullptr));
    // The project names no files, so the build fails with 1. What matters is that the builder
    // starts and ends while the viewer is running.
    EXPECT_EQ(Run(Quote(Path("p.QzPatchStd")) + " -compile -quit"), 1);

    const ::testing::AssertionResult ended =
        qztest::WaitForExit(pid, "the viewer, once the builder has ended", qztest::kPatience);
    // A viewer that is still running is killed and then collected, so that it does not outlive the
    // test as a process of its own.
    if (!ended) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    EXPECT_TRUE(ended);
}

namespace {

// ---- What a person without a mouse, or in another locale, meets ---------------------------------

TEST_F(WindowTest, KeyboardStepsThroughThePagesTogglesTextsAndUndoesTyping) {
    wxUIActionSimulator sim;
    auto pageAfter = [&](int key, int modifiers) {
        sim.Char(key, modifiers);
        // The loop is turned until no events are waiting, but at most 400 times, so a steady
        // stream of events cannot hold the test for ever.
        for (int i = 0; i < 400 && wxTheApp->Pending(); ++i) Pump(5);
        Pump(100);
        return Sheet()->GetActiveIndex();
    };
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->Text()->SetFocus();
    Pump(100);
    // The steps go from page 0 to 1 and 2, round to 0, backwards to 2 and then to 1. The last step
    // leaves the texts page in front, which the next part needs for its list.
    EXPECT_EQ(pageAfter(WXK_TAB, wxMOD_CONTROL), 1);
    EXPECT_EQ(pageAfter(WXK_PAGEDOWN, wxMOD_CONTROL), 2);
    EXPECT_EQ(pageAfter(WXK_TAB, wxMOD_CONTROL), 0) << "round the three pages";
    EXPECT_EQ(pageAfter(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT), 2);
    EXPECT_EQ(pageAfter(WXK_PAGEUP, wxMOD_CONTROL), 1);

    // Space on the row with the focus switches its check box, and the project follows.
    wxListCtrl* list = Sheet()->TextsPage()->TextList();
    list->SetFocus();
    list->SetItemState(1, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    Pump(100);
    ASSERT_TRUE(list->IsItemChecked(1));
    sim.Char(' ');
    Pump(200);
    EXPECT_FALSE(list->IsItemChecked(1));
    EXPECT_EQ(Doc()->Project().textSelections[1], 0);
    EXPECT_TRUE(Doc()->IsModified());
    sim.Char(' ');
    Pump(200);
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_EQ(Doc()->Project().textSelections[1], 1);

    // Ctrl+Z takes back what was typed into a field, and once more brings it back.
    auto* name = Control<wxTextCtrl>(Sheet()->TextsPage(), CSonstiges::IDC_PATCHNAME);
    name->SetFocus();
    Pump(100);
    // The insertion point goes to the end so that the typed letter turns Setup.exe into
    // Setup.exex, whatever was selected when the field got the focus.
    name->SetInsertionPointEnd();
    sim.Text("x");
    Pump(200);
    ASSERT_EQ(name->GetValue(), "Setup.exex");
    sim.Char('z', wxMOD_CONTROL);
    Pump(200);
    EXPECT_EQ(name->GetValue(), "Setup.exe");
    // Taking back the typing has to reach the project as well, or the file would be saved with a
    // text the field no longer shows.
    EXPECT_EQ(Doc()->Project().patchName, "Setup.exe");
    sim.Char('z', wxMOD_CONTROL);
    Pump(200);
    EXPECT_EQ(name->GetValue(), "Setup.exex");
}

class FramedWindowTest : public WindowTest {
protected:
    // SetUp asks this before it starts the program, so the window manager is already running when
    // the main window first appears.
    bool WithWindowManager() const override { return true; }
};

// A window manager takes its title bar and borders from the window's size once it frames it; the
// first start still shows every control of every page whole.
TEST_F(FramedWindowTest, TheFirstStartShowsThePagesWholeOnceTheWindowIsFramed) {
    // Framed: the borders make the window wider than its client area (a bare X server adds nothing).
    ASSERT_TRUE(qztest::WaitFor(
        "the window manager's frame", qztest::kPatience,
        [this](std::string* seen) {
            const wxSize around = Frame()->GetSize() - Frame()->GetClientSize();
            *seen = "the size around the client " + std::to_string(around.x) + "x" + std::to_string(around.y);
            return around.x > 0;
        },
        [] { Pump(50); }));
    // The frame has just arrived. These turns let the window settle at its final size before the
    // controls are measured.
    Pump(300);
    ExpectEveryPageWhole();
    Shot("first-start-framed");
}

TEST_F(WindowTest, TheWindowShrinksNoSmallerThanItsPagesNeed) {
    // Asks for far less than the minimum. The window has to stop at a size at which the three
    // pages still fit.
    Frame()->SetSize(200, 150);
    Pump(300);
    EXPECT_GE(Frame()->GetSize().x, 550);
    EXPECT_GE(Frame()->GetSize().y, 490);
    ExpectEveryPageWhole();
    Shot("smallest-window");
}

// The key text GTK draws beside a menu command, measured against the texts it could be.
TEST_F(WindowTest, MenuKeyTextsReadStrgWhateverTheLocale) {
    wxMenuBar* bar = Frame()->GetMenuBar();
    auto accel = [bar](int id) -> GtkAccelLabel* {
        wxMenuItem* item = bar->FindItem(id);
        GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
        // A GTK menu item holds its label as its child. An item that is missing, or whose child is
        // of another type, gives null.
        GtkWidget* label = widget ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
        return label && GTK_IS_ACCEL_LABEL(label) ? GTK_ACCEL_LABEL(label) : nullptr;
    };
    auto width = [](GtkAccelLabel* label, const char* text) {
        // The layout is made from the label itself and so uses its font, which makes the widths
        // comparable. It belongs to the caller and has to be released.
        PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(label), text);
        int w = 0;
        pango_layout_get_pixel_size(layout, &w, nullptr);
        g_object_unref(layout);
        return w;
    };
    auto shown = [](GtkAccelLabel* label) {
        int minimum = 0, natural = 0;
        // The width of the key text is worked out while GTK measures the label, so the measurement
        // is requested first. The two sizes it returns are not needed.
        gtk_widget_get_preferred_width(GTK_WIDGET(label), &minimum, &natural);
        return static_cast<int>(gtk_accel_label_get_accel_width(label));
    };
    // F12 has no modifier: it gives the room the label keeps around its key text.
    GtkAccelLabel* update = accel(app::ID_CHECK_FOR_UPDATE);
    ASSERT_NE(update, nullptr);
    // What is left after taking the drawn width of "F12" from the label's own figure is the
    // spacing. The same amount is added to the expected texts below.
    const int padding = shown(update) - width(update, "F12");
    for (const auto& [id, text, other] : {std::tuple{static_cast<int>(wxID_NEW), "Strg+N", "Ctrl+N"},
                                          std::tuple{static_cast<int>(wxID_OPEN), "Strg+O", "Ctrl+O"},
                                          std::tuple{static_cast<int>(wxID_SAVE), "Strg+S", "Ctrl+S"}}) {
        GtkAccelLabel* label = accel(id);
        ASSERT_NE(label, nullptr) << text;
        // If both texts were equally wide, the next check would pass for the wrong one too, so the
        // test stops here instead.
        ASSERT_NE(width(label, text), width(label, other)) << "the font cannot tell the two apart";
        EXPECT_EQ(shown(label), width(label, text) + padding) << text;
    }
    // The keys themselves still work.
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->SetValue("x.exe");
    ASSERT_TRUE(Doc()->IsModified());
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_FILENAME)->Text()->SetFocus();
    Pump(100);
    choosers_.answers = {""};
    wxUIActionSimulator sim;
    sim.Char('s', wxMOD_CONTROL);
    Pump(300);
    // The project has no path yet, so the key leads to the save dialog. The cancelled request is
    // proof enough that the command arrived.
    ASSERT_EQ(choosers_.fileChoices.size(), 1u) << "Strg+S asks where to save";
    EXPECT_FALSE(choosers_.fileChoices[0].openMode);
}

// The window's own file chooser, looked at while it is open: "Alle Dateien (*.*)" lets a Linux
// program without a dot through.
TEST_F(WindowTest, TheAllFilesFilterOfTheFileChooserMatchesNamesWithoutADot) {
    // Takes the scripted choosers away so that the real dialog of the window appears.
    choosers::SetCurrent(nullptr);
    WriteFile(Path("in/tool"), "#!/bin/sh\n");
    std::string filterName;
    bool toolPasses = false, dotPasses = false, seen = false;
    wxTimer timer;
    // ChooseFile does not return until its dialog is closed, so the look at it has to come from a
    // timer that fires while the dialog is running.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* at = windows; at; at = at->next) {
            if (!GTK_IS_FILE_CHOOSER_DIALOG(at->data) || !gtk_widget_get_visible(GTK_WIDGET(at->data))) continue;
            GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(at->data));
            // A dialog that has no filter yet is left open, and the next tick tries again.
            if (!filter) continue;
            seen = true;
            // The name is copied into a string of the test, since GTK's own text belongs to a
            // filter that goes away with the dialog.
            filterName = gtk_file_filter_get_name(filter) ? gtk_file_filter_get_name(filter) : "";
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GtkFileFilterInfo tool{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, "tool", nullptr};
            GtkFileFilterInfo dotted{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, "lager.dll", nullptr};
            toolPasses = gtk_file_filter_filter(filter, &tool);
            dotPasses = gtk_file_filter_filter(filter, &dotted);
            G_GNUC_END_IGNORE_DEPRECATIONS
            gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_CANCEL);
        }
        // Frees the list itself; the windows in it stay with GTK.
        g_list_free(windows);
    });
    timer.Start(50);
    std::string path;
    choosers::FileChoice choice;
    choice.filter = choosers::kAllFilesFilter;
    choice.initialPath = Path("in/");
    EXPECT_FALSE(choosers::Current().ChooseFile(choice, &path));
    timer.Stop();
    // Checked first, because without a dialog the flags below would still hold their start values
    // and say nothing about the filter.
    ASSERT_TRUE(seen) << "no file chooser appeared";
    EXPECT_EQ(filterName, "Alle Dateien (*.*)");
    EXPECT_TRUE(toolPasses) << "a file without a dot is hidden";
    EXPECT_TRUE(dotPasses);
}

// A project beside its files names them relative to its folder: the file dialog starts in the file's
// folder all the same, not in the program's current folder.
TEST_F(WindowTest, TheFileDialogOfARelativeOldFileStartsInTheProjectsFolder) {
    MakeVersionedFiles();
    project::Project project;
    project.oldFileName = "in/lager.dll";
    ASSERT_TRUE(project::SaveProjectFile(Path("rel.QzPatchStd"), project, nullptr));
    Open(Path("rel.QzPatchStd"));
    // The field shows the path as it is stored, still relative. It is made absolute for the dialog
    // alone, as the recorded request shows below.
    ASSERT_EQ(Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_OLDFILE)->GetValue(), "in/lager.dll");
    choosers_.answers = {""};
    Control<CFileEdit>(Sheet()->FilePage(), CProjektEinstellungen::IDC_OLDFILE)->Browse();
    ASSERT_EQ(choosers_.fileChoices.size(), 1u);
    EXPECT_EQ(choosers_.fileChoices[0].initialPath, Path("in/lager.dll"));
}

// The about box shows the program's own icon, the one the window has.
TEST_F(WindowTest, TheAboutBoxShowsTheProgramsIcon) {
    CAboutBox box(Frame());
    const wxStaticBitmap* picture = nullptr;
    for (wxWindow* child : box.GetChildren())
        if (auto* found = dynamic_cast<wxStaticBitmap*>(child)) picture = found;
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Frame()->GetIcon().IsOk()) << "the window has no icon";
    // Both pictures are turned into wxImage, which holds its pixels in one plain layout that can
    // be compared byte by byte.
    const wxImage shown = picture->GetBitmap().ConvertToImage();
    const wxImage own = wxBitmap(Frame()->GetIcon()).ConvertToImage();
    // Equal sizes are required before the bytes are compared. wxImage stores three bytes for each
    // pixel, hence the factor of 3, and keeps transparency apart, so the comparison covers the
    // colours.
    ASSERT_EQ(shown.GetSize(), own.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.GetData()), static_cast<std::size_t>(shown.GetWidth() * shown.GetHeight() * 3)),
              std::string(reinterpret_cast<const char*>(own.GetData()), static_cast<std::size_t>(own.GetWidth() * own.GetHeight() * 3)));
}

}  // namespace
