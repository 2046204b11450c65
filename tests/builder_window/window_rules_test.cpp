// What the builder's window decides without a window: save and open dialogs, recent files, the update
// check's files, the pages' rules, the tab strip and the choosers' texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "builder/document/document_rules.h"
#include "builder/app/recent_files.h"
#include "builder/app/update_check.h"
#include "builder/choosers/filter.h"
#include "platform/registry.h"
#include "builder/pages/page_rules.h"
#include "builder/pages/tab_strip.h"
#include "patcher/target.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::ReadFile;
using qztest::WriteFile;

// Adds nothing to its base; the tests take from there dir_, the folder's path, and Path(), which
// names an entry below it. gtest builds a new fixture object for each test, so no state passes
// from one test to the next through it.
class WindowRules : public qztest::TestFolder {};

TEST_F(WindowRules, SaveGoesToTheDialogWithoutAUsablePath) {
    WriteFile(Path("fine.QzPatchStd"), "x");
    WriteFile(Path("locked.QzPatchStd"), "x");
    ASSERT_EQ(platform::SetReadOnly(Path("locked.QzPatchStd"), true), platform::kOk);
    // Being there is not enough for a path to be usable: the read-only file and the folder both
    // exist and still lead to the dialog. Of the five cases, the writable plain file alone is
    // saved without asking.
    EXPECT_TRUE(document::SaveNeedsDialog(""));
    EXPECT_TRUE(document::SaveNeedsDialog(Path("gone.QzPatchStd")));
    EXPECT_TRUE(document::SaveNeedsDialog(Path("locked.QzPatchStd")));
    EXPECT_TRUE(document::SaveNeedsDialog(dir_));
    EXPECT_FALSE(document::SaveNeedsDialog(Path("fine.QzPatchStd")));
    (void)platform::SetReadOnly(Path("locked.QzPatchStd"), false);
}

TEST_F(WindowRules, OpenDialogStartsAtTheLastFolderElseAtProject) {
    EXPECT_EQ(document::OpenDialogStart("", "/opt/qz"), "/opt/qz/Project/");
    EXPECT_EQ(document::OpenDialogStart("/home/me/projekte", "/opt/qz"), "/home/me/projekte/");
    EXPECT_EQ(document::OpenDialogStart("/home/me/projekte/", "/opt/qz"), "/home/me/projekte/");
    EXPECT_EQ(document::SaveDialogStart("/opt/qz"), "/opt/qz/Project/");
    EXPECT_EQ(document::SaveDialogFilter(),
              "Dateityp QzPatchStd (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||");
}

TEST_F(WindowRules, RecentFilesKeepTenNewestFirstWithoutDoubles) {
    app::RecentFiles recent;
    // Twelve entries go into a list with room for ten, so 1 and 2 drop off the old end and 12 down
    // to 3 remain.
    for (int i = 1; i <= 12; ++i) recent.Add("/p/" + std::to_string(i) + ".QzPatchStd");
    ASSERT_EQ(recent.Entries().size(), 10u);
    EXPECT_EQ(recent.Entries().front(), "/p/12.QzPatchStd");
    EXPECT_EQ(recent.Entries().back(), "/p/3.QzPatchStd");
    // 5 is still in the list, so adding it moves it to the front and the size stays at ten.
    // Removing index 0 then takes it out altogether, which leaves nine entries with 12 leading
    // again.
    recent.Add("/p/5.QzPatchStd");
    EXPECT_EQ(recent.Entries().front(), "/p/5.QzPatchStd");
    EXPECT_EQ(recent.Entries().size(), 10u);
    recent.Remove(0);
    EXPECT_EQ(recent.Entries().front(), "/p/12.QzPatchStd");

    // The profile begins with old values in the first and the tenth place. With nine entries left,
    // Save has to overwrite File1 and pass an empty value for File10, which the writer below turns
    // into an erase.
    std::map<std::string, std::string> profile{{"File1", "stale"}, {"File10", "stale"}};
    recent.Save([&profile](const std::string& key, const std::string& value) {
        if (value.empty()) profile.erase(key);
        else profile[key] = value;
    });
    // The size is checked before the lookup that follows, because operator[] on a map would insert
    // a missing key and so change the count. The loader below asks count() first for the same
    // reason.
    EXPECT_EQ(profile.size(), 9u);
    EXPECT_EQ(profile["File1"], "/p/12.QzPatchStd");
    EXPECT_EQ(profile.count("File10"), 0u);
    app::RecentFiles loaded;
    loaded.Load([&profile](const std::string& key) { return profile.count(key) ? profile[key] : std::string(); });
    EXPECT_EQ(loaded.Entries(), recent.Entries());

    // The index counts from zero while the label counts from one. The tenth entry puts its
    // mnemonic on the 0, since 1 already belongs to the first, and an ampersand in the path is
    // doubled so that it is not taken for a mnemonic.
    EXPECT_EQ(app::RecentFiles::MenuLabel(0, "/a&b/x.QzPatchStd"), "&1 /a&&b/x.QzPatchStd");
    EXPECT_EQ(app::RecentFiles::MenuLabel(9, "/x"), "1&0 /x");
}

TEST_F(WindowRules, UpdateCheckCopiesTheToolAndWritesItsParameters) {
    ASSERT_EQ(platform::CreateFolder(Path("Tools")), platform::kOk);
    WriteFile(Path("Tools/" + app::UpdateToolName()), "tool");
    ASSERT_EQ(platform::CreateFolder(Path("UpdateDir")), platform::kOk);
    // Of the two leftovers, the name with a dot has to go and the name without one stays.
    WriteFile(Path("UpdateDir/old.txt"), "left by the last update");
    WriteFile(Path("UpdateDir/keep"), "no dot");

    const std::string tool = app::PrepareUpdate(dir_, dir_, "/opt/qz/QzPatchStd", -42);
    EXPECT_EQ(tool, Path("UpdateDir/Neuzug"));
    EXPECT_EQ(ReadFile(tool), "tool");
    EXPECT_FALSE(platform::Exists(Path("UpdateDir/old.txt")));
    EXPECT_TRUE(platform::Exists(Path("UpdateDir/keep")));
    const std::string script = Path("UpdateDir/udt_scr.ini");
    EXPECT_EQ(platform::ReadProfileString(script, "qzpatchstd.zip", "hMainHWND", ""), "-42");
    EXPECT_EQ(platform::ReadProfileString(script, "Parameter", "ApplicationPath", ""), "/opt/qz/QzPatchStd");
    EXPECT_EQ(platform::ReadProfileString(script, "Parameter", "ApplicationName", ""), "QzPatchStandard");
}

TEST_F(WindowRules, SavePathChoiceStartsAtTheBuildFolderForDefault) {
    project::Project project;
    project.oldFileName = "/alt/my.tool.exe";
    // The start is Patch below the program folder plus the old file's name without its last
    // extension, so my.tool.exe gives my.tool. The marker is recognised in upper and lower case,
    // and an empty path is treated like it.
    EXPECT_EQ(pages::SavePathChoiceStart("/opt/qz", project, "<DEFAULT>"), "/opt/qz/Patch/my.tool");
    EXPECT_EQ(pages::SavePathChoiceStart("/opt/qz", project, "<default>"), "/opt/qz/Patch/my.tool");
    EXPECT_EQ(pages::SavePathChoiceStart("/opt/qz", project, ""), "/opt/qz/Patch/my.tool");
    EXPECT_EQ(pages::SavePathChoiceStart("/opt/qz", project, "/srv/out/"), "/srv/out/");
    project.oldFileName.clear();
    EXPECT_EQ(pages::BuildFolderWithoutSeparator("/opt/qz", project), "/opt/qz/Patch");
    EXPECT_EQ(pages::ChosenSaveFolder("/srv/out"), "/srv/out/");
    EXPECT_EQ(pages::ChosenSaveFolder("/srv/out/"), "/srv/out/");
}

TEST_F(WindowRules, AnySelectionOtherThanTheCheckStateMarksModified) {
    project::Project project;
    bool checked[project::kStandardTextCount];
    for (bool& c : checked) c = true;
    EXPECT_FALSE(pages::SelectionsDiffer(project, checked, project::kStandardTextCount));
    checked[1] = false;
    EXPECT_TRUE(pages::SelectionsDiffer(project, checked, project::kStandardTextCount));
    checked[1] = true;
    project.textSelections[4] = 5;  // a project file's 5 shows ticked, and is written back as 1
    // As truth values, 5 and a ticked box agree. The difference expected here shows that the
    // stored number is compared with the 1 that a ticked box stands for.
    EXPECT_TRUE(pages::SelectionsDiffer(project, checked, project::kStandardTextCount));
}

TEST_F(WindowRules, TabsAreHitOnlyInsideTheStrip) {
    // Three tabs, 100 wide, start at x = 2, and the right edge belongs to the next tab: 101 is tab
    // 0, 102 is tab 1, 301 is tab 2 and 302 is past the end. The height of 24 covers y from 0 to
    // 23.
    const pages::TabRow row{2, 100, 24, 3};
    EXPECT_EQ(row.IndexAt(2, 0), 0);
    EXPECT_EQ(row.IndexAt(101, 23), 0);
    EXPECT_EQ(row.IndexAt(102, 10), 1);
    EXPECT_EQ(row.IndexAt(301, 10), 2);
    EXPECT_EQ(row.IndexAt(302, 10), -1);
    EXPECT_EQ(row.IndexAt(1, 10), -1);
    EXPECT_EQ(row.IndexAt(50, 24), -1);
    EXPECT_EQ(pages::Lighten(240, pages::kBandLighten), 255);
    EXPECT_EQ(pages::Lighten(200, pages::kTabLighten), 212);
}

TEST_F(WindowRules, FiltersSplitIntoNameAndPattern) {
    const auto pairs = choosers::SplitFilter("SetUp-Dateien (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "SetUp-Dateien (*.QzPatchStd)");
    EXPECT_EQ(pairs[0].second, "*.QzPatchStd");
    EXPECT_EQ(pairs[1].second, "*.*");
    // "All files" keeps its name and matches names without a dot too.
    EXPECT_EQ(choosers::ToolkitWildcard("SetUp-Dateien (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||"),
              "SetUp-Dateien (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*");
    // The replacement works on each pattern of a semicolon list: *.exe stays, *.* becomes *, and
    // the closing bars are dropped.
    EXPECT_EQ(choosers::ToolkitWildcard("Programme|*.exe;*.*||"), "Programme|*.exe;*");
    std::string folder, name;
    choosers::SplitInitialPath("/opt/qz/Project/", &folder, &name);
    EXPECT_EQ(folder, "/opt/qz/Project/");
    EXPECT_EQ(name, "");
    choosers::SplitInitialPath("/alt/tool.exe", &folder, &name);
    EXPECT_EQ(folder, "/alt/");
    EXPECT_EQ(name, "tool.exe");
}

// What the registry value chooser offers from the per-user store is what the patcher resolves.
TEST_F(WindowRules, RegistryChoicesResolveAsThePatcherReadsThem) {
    // Set before the first write, this puts the store in the test's own folder. The exact count of
    // two values below depends on no entries from the real user being listed.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::LocalMachine, "Software\\Olvenar\\Lager",
                                          "InstallDir", "/opt/lager"),
              platform::kOk);
    // An empty value name means the key's default value. Its joined path ends in a backslash with
    // nothing after it, and the patcher has to resolve that form too.
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::CurrentUser, "Software\\Olvenar", "", "/home/x"),
              platform::kOk);
    const auto values = platform::ListRegistryStoreValues();
    ASSERT_EQ(values.size(), 2u);
    std::map<std::string, std::string> resolved;
    for (const auto& value : values)
        resolved[platform::JoinRegistryValuePath(value)] =
            patcher::ReadRegistryFolder(platform::JoinRegistryValuePath(value));
    EXPECT_EQ(resolved["HKEY_LOCAL_MACHINE\\Software\\Olvenar\\Lager\\InstallDir"], "/opt/lager");
    EXPECT_EQ(resolved["HKEY_CURRENT_USER\\Software\\Olvenar\\"], "/home/x");

    platform::RegistryValuePath parts;
    // With one backslash, the text after the root is the value and the key is empty. A root alone
    // has no value part and is refused.
    ASSERT_TRUE(platform::SplitRegistryValuePath("HKEY_USERS\\Wert", &parts));
    EXPECT_EQ(parts.key, "");
    EXPECT_EQ(parts.value, "Wert");
    EXPECT_EQ(platform::JoinRegistryValuePath(parts), "HKEY_USERS\\Wert");
    EXPECT_FALSE(platform::SplitRegistryValuePath("HKEY_USERS", &parts));
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
