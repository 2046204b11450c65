// Where the builder writes: its program folder when that can be written, the user's folders when not.
#include <gtest/gtest.h>

#include <string>

#include "builder/pages/page_rules.h"
#include "builder/pipeline/program_places.h"

namespace {

using pipeline::DecideProgramPlaces;
using pipeline::ProgramPlaces;

TEST(ProgramPlaces, AWritableProgramFolderKeepsEverythingAndAnInstalledOneSendsItToTheUser) {
    const struct {
        bool writable;
        std::string data, settings;
        std::string work, settingsFolder, update;
        bool redirected;
    } cases[] = {
        // The portable build or a copy in a home folder: as it always was, whatever the user has.
        {true, "/home/u/.local/share/qzpatch", "/home/u/.config/qzpatch", "/opt/qz", "/opt/qz", "/opt/qz", false},
        // Installed under /usr/lib: projects and build folders to the data folder, settings and
        // the update folder to the settings folder.
        {false, "/home/u/.local/share/qzpatch", "/home/u/.config/qzpatch", "/home/u/.local/share/qzpatch",
         "/home/u/.config/qzpatch", "/home/u/.config/qzpatch", true},
        // Without a settings folder the data folder takes the settings too.
        {false, "/home/u/.local/share/qzpatch", "", "/home/u/.local/share/qzpatch", "/home/u/.local/share/qzpatch",
         "/home/u/.local/share/qzpatch", true},
        // No user folder at all (no home): nowhere else to go, the program folder stays.
        {false, "", "/home/u/.config/qzpatch", "/opt/qz", "/opt/qz", "/opt/qz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writable ? "writable " : "read-only ") + c.data + " " + c.settings);
        const ProgramPlaces places = DecideProgramPlaces("/opt/qz", c.writable, c.data, c.settings);
        EXPECT_EQ(places.programFolder, "/opt/qz");
        EXPECT_EQ(places.workFolder, c.work);
        EXPECT_EQ(places.settingsFolder, c.settingsFolder);
        EXPECT_EQ(places.updateBase, c.update);
        EXPECT_EQ(places.redirected, c.redirected);
    }
}

TEST(ProgramPlaces, TheTextsPageNamesTheUsersDefaultFolderOnlyForAnInstalledBuilder) {
    EXPECT_EQ(pages::DefaultSaveFolderHint(DecideProgramPlaces("/opt/qz", true, "/d", "/c")), "");
    EXPECT_EQ(pages::DefaultSaveFolderHint(DecideProgramPlaces("/usr/lib/qzpatch", false, "/home/u/.local/share/qzpatch", "/c")),
              "<DEFAULT> = /home/u/.local/share/qzpatch/Patch/<Name der alten Datei>");
}

}  // namespace
