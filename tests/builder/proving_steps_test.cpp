// The steps between assembly and storing: the self-test of the finished patch program and the signing refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "builder/pipeline/build_pipeline.h"
#include "platform/library.h"  // MakeExecutable
#include "platform/resource.h"
#include "recording_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using pipeline::BuildPipeline;
using pipeline::BuildResult;
using qztest::ReadFile;
using qztest::WriteFile;

// Runs whole builds through BuildPatch and judges them by the result, the log lines, the stored
// files and what is left in the scratch folder. SetUp points TMPDIR at a folder of the test and
// registers the real Linux patch program as the resource that the pipeline packs. The tests then
// swap that program for small shell scripts or change single settings to reach one outcome each.
// One recording front end serves the builds of a test, and the loops rely on each build starting
// with a cleared log, since LinesFrom takes the first match.
std::string OldText() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Eintrag " + std::to_string(i) + " der alten Fassung\n";
    return text;
}
// Shares long runs with the old text but differs in length and content. The second copy starts in
// the middle of a line: entries 0 to 9 take 28 bytes each, so byte 100 lies 16 bytes into entry 3.
std::string NewText() { return OldText() + "neuer Eintrag\n" + OldText().substr(100); }

class ProvingSteps : public qztest::TestFolder {
protected:
    // The base class goes first, because MakeFolder and Path need its folder.
    void SetUp() override {
        TestFolder::SetUp();
        programFolder_ = MakeFolder("prog");
        // The scratch folders of the self-test land in this test's own folder.
        MakeFolder("tmp");
        tmp_ = Path("tmp");
        const char* given = std::getenv("TMPDIR");
        // The value is copied before setenv below, which may make the pointer from getenv invalid.
        // A null pointer must not reach the string, hence the "".
        savedTmp_ = given ? given : "";
        // Keeps "not set" apart from "set but empty", which savedTmp_ alone cannot tell.
        hadTmp_ = given != nullptr;
        // Without this variable the scratch folders would land in the machine's own temporary
        // folder, and the checks on tmp_ would say nothing, so a failure ends the test here.
        ASSERT_EQ(setenv("TMPDIR", tmp_.c_str(), 1), 0);
        MakeFolder("in");
        WriteFile(Path("in/tool.cfg"), OldText());
        WriteFile(Path("in/tool-neu.cfg"), NewText());
        linuxPatcher_ = ReadFile(std::string(QZ_DIST_DIR) + "/qzpatch");
        UsePatcher(linuxPatcher_);
        project_.oldFileName = Path("in/tool.cfg");
        project_.newFileName = Path("in/tool-neu.cfg");
        project_.fileName = "tool.cfg";
        project_.installDir = "x";
        // With type 2 the self-test can run. Types 0 and 1 make the patch program look at a fixed
        // path or in the registry, and the self-test is skipped.
        project_.installPathType = 2;
    }

    void TearDown() override {
        // The environment belongs to the whole process, so later tests would otherwise inherit
        // this test's folder. A variable that was not set before is removed again and not left
        // empty.
        if (hadTmp_) setenv("TMPDIR", savedTmp_.c_str(), 1);
        else unsetenv("TMPDIR");
        TestFolder::TearDown();
    }

    void UsePatcher(const std::string& image) {
        // The resource is registered by pointer and length. The pointer therefore refers to the
        // member and not to the argument, which may be gone after the call.
        image_ = image;
        platform::RegisterResource(pipeline::kPatcherResourceType, pipeline::kLinuxPatcherId, image_.data(),
                                   image_.size());
    }
    // Returns a fresh object each time, so a test can change single settings without touching the
    // next build.
    pipeline::PipelineSettings Settings() const {
        pipeline::PipelineSettings settings;
        settings.programFolder = programFolder_;
        settings.libraryCandidates = {QZ_FAKE_UTIL};
        settings.overallPauseMs = 0;
        settings.patcherResourceId = pipeline::kLinuxPatcherId;
        settings.selfTest = true;
        return settings;
    }
    // The folder is named after the old file without its extension, so "in/tool.cfg" gives "tool"
    // even when a case changes fileName. Setup.exe is the reset value of the patch name.
    std::string Stored() const { return programFolder_ + "/Patch/tool/Setup.exe"; }
    std::string Log() const {
        std::string text;
        for (const std::string& line : frontEnd_.lines) text += line + "\n";
        return text;
    }
    // The lines from the first one that starts with prefix, n of them.
    std::vector<std::string> LinesFrom(const std::string& prefix, std::size_t n) const {
        // Gives fewer than n lines when the log ends early, as the end is capped at its size, and
        // an empty list when no line matches. Comparisons with the expected lines then fail
        // instead of reading past the end.
        for (std::size_t i = 0; i < frontEnd_.lines.size(); ++i)
            if (frontEnd_.lines[i].compare(0, prefix.size(), prefix) == 0)
                return std::vector<std::string>(frontEnd_.lines.begin() + static_cast<std::ptrdiff_t>(i),
                                                frontEnd_.lines.begin() + static_cast<std::ptrdiff_t>(
                                                                              std::min(i + n, frontEnd_.lines.size())));
        return {};
    }

    std::string programFolder_;
    std::string tmp_;
    std::string savedTmp_;
    bool hadTmp_ = false;
    // Stays the real program while image_ changes with each UsePatcher, so a later case can still
    // go back to it.
    std::string linuxPatcher_;
    std::string image_;
    project::Project project_;
    qztest::RecordingFrontEnd frontEnd_;
};

TEST_F(ProvingSteps, TheSelfTestRunsTheFinishedProgramTwiceOnACopyBeforeItIsStored) {
    ASSERT_FALSE(linuxPatcher_.empty()) << "the Linux patcher is built with the native build";
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored) << Log();
    // Its own lines, after packing and before the summary; the scratch folder is gone again.
    const std::vector<std::string> lines = LinesFrom("Komprimiere Patch...", 4);
    ASSERT_EQ(lines.size(), 4u) << Log();
    // lines[0] is the packing line itself, so the self-test must report directly after it.
    EXPECT_EQ(lines[1], "Selbsttest des Patch-Programms in " + tmp_ + "/QzSelbsttest0...");
    EXPECT_EQ(lines[2], "OK: Selbsttest bestanden (erster Lauf aktualisiert, zweiter Lauf bereits neu)");
    EXPECT_EQ(lines[3], std::string(180, '-'));
    EXPECT_EQ(qztest::SortedNames(tmp_), std::vector<std::string>{}) << "the scratch folder is removed";
    EXPECT_TRUE(platform::Exists(Stored()));
    EXPECT_EQ(ReadFile(Path("in/tool.cfg")), OldText()) << "the old file itself is never run on";
}

TEST_F(ProvingSteps, AFailedSelfTestFailsTheBuildStoresNothingAndKeepsTheScratchFolder) {
    // Patch programs that fail one check each: stand-ins that are shell scripts. The
    // folder is the third argument (-quiet -path FOLDER).
    const std::string wrongContent = "#!/bin/sh\necho falsch > \"$3/tool.cfg\"\nexit 1\n";
    // Copies the new file and returns 1 on both runs. The first run passes, outcome and content
    // alike; only the second, which should return 0, gives it away.
    const std::string alwaysUpdates = "#!/bin/sh\ncp '" + Path("in/tool-neu.cfg") + "' \"$3/tool.cfg\"\nexit 1\n";
    // On the first run the file differs, so it is copied and 1 returned. On the second, cmp finds
    // it equal, a line is appended and 0 returned: the right outcome with a changed file, which
    // only the comparison after the second run can notice.
    const std::string secondRunChanges =
        "#!/bin/sh\nif cmp -s '" + Path("in/tool-neu.cfg") + "' \"$3/tool.cfg\"; then echo x >> \"$3/tool.cfg\"; exit 0; fi\n"
        "cp '" + Path("in/tool-neu.cfg") + "' \"$3/tool.cfg\"\nexit 1\n";
    // Rows that end after the failure text take the defaults of the last two members. The last row
    // sets both: seen from Ziel, its file name leads two folders up into tmp_, and the empty list
    // says that the build stops before anything is put into the scratch folder.
    const struct {
        const char* what;
        std::string patcher;
        std::string failure;
        std::string fileName = "tool.cfg";
        std::vector<std::string> left = {"Setup.exe", "Ziel"};  // in the scratch folder
    } cases[] = {
        {"ends with another outcome", "#!/bin/sh\nexit 4\n", "*** Selbsttest: erster Lauf endete mit 4 statt 1 (aktualisiert)"},
        {"updates to the wrong content", wrongContent,
         "*** Selbsttest: die aktualisierte Datei " + tmp_ + "/QzSelbsttest0/Ziel/tool.cfg ist nicht gleich der neuen Datei"},
        {"updates again", alwaysUpdates, "*** Selbsttest: zweiter Lauf endete mit 1 statt 0 (bereits neu)"},
        {"changes the file on the second run", secondRunChanges,
         "*** Selbsttest: der zweite Lauf hat die Datei " + tmp_ + "/QzSelbsttest0/Ziel/tool.cfg verändert"},
        // The old file's copy would land beside the scratch folder.
        {"a file name that leaves the folder", linuxPatcher_,
         "*** Selbsttest: der Dateiname \"..\\..\\tool.cfg\" führt aus dem Testordner hinaus", "..\\..\\tool.cfg", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed build leaves its scratch folder behind, while each case expects exactly one,
        // named QzSelbsttest0. Emptying tmp_ first keeps the cases apart.
        qztest::RemoveTree(tmp_);
        MakeFolder("tmp");
        UsePatcher(c.patcher);
        project_.fileName = c.fileName;
        BuildPipeline builder(frontEnd_, Settings());
        ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kFailed) << Log();
        // Exactly five lines, so the log must end in this order: the reason, the kept folder, the
        // abort, the cleaning up and the closing line.
        const std::vector<std::string> lines = LinesFrom("*** Selbsttest", 5);
        EXPECT_EQ(lines, (std::vector<std::string>{c.failure, "*** Testordner: " + tmp_ + "/QzSelbsttest0",
                                                   "*** Abbruch!!!", "Aufräumen...", "Abgeschlossen"}))
            << Log();
        EXPECT_EQ(qztest::SortedNames(programFolder_ + "/Patch/tool"), std::vector<std::string>{})
            << "nothing stored, no work file left";
        EXPECT_EQ(qztest::SortedNames(tmp_ + "/QzSelbsttest0"), c.left);
        // Also shows that the copy of the old file did not land beside the scratch folder in the
        // last case.
        EXPECT_EQ(qztest::SortedNames(tmp_), std::vector<std::string>{"QzSelbsttest0"});
    }
}

TEST_F(ProvingSteps, ASelfTestThatCannotRunHereSaysWhyAndTheBuildGoesOn) {
    const struct {
        const char* what;
        int pathType;
        int patcher;
        std::string skipped;
    } cases[] = {
        {"fixed path", 0, pipeline::kLinuxPatcherId,
         "Selbsttest übersprungen: das Patch-Programm sucht die Datei über einen festen Pfad, nicht über den Pfad des "
         "Aufrufs"},
        {"registry", 1, pipeline::kLinuxPatcherId,
         "Selbsttest übersprungen: das Patch-Programm sucht die Datei über die Registry, nicht über den Pfad des "
         "Aufrufs"},
        {"no Wine", 3, pipeline::kWindowsPatcherId,
         "Selbsttest übersprungen: Wine ist nicht installiert (ein Windows-Patch-Programm läuft hier nur unter Wine)"},
    };
    // These bytes are no program. They are enough because the build only packs them, and the
    // self-test is skipped before anything is started.
    const std::string windowsImage = "MZ not run at all";
    platform::RegisterResource(pipeline::kPatcherResourceType, pipeline::kWindowsPatcherId, windowsImage.data(),
                               windowsImage.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project_.installPathType = c.pathType;
        pipeline::PipelineSettings settings = Settings();
        settings.patcherResourceId = c.patcher;
        // A path with nothing behind it, so the result does not depend on whether Wine is
        // installed on the machine.
        settings.wineProgram = Path("no-such-wine");
        BuildPipeline builder(frontEnd_, settings);
        // A skipped self-test is no failure: the patch program is still stored.
        ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored) << Log();
        // The first line that starts with "Selbsttest" is the reason for skipping, so no self-test
        // was announced before it.
        EXPECT_EQ(LinesFrom("Selbsttest", 1), std::vector<std::string>{c.skipped}) << Log();
        EXPECT_EQ(qztest::SortedNames(tmp_), std::vector<std::string>{});
    }
}

TEST_F(ProvingSteps, SigningALinuxPatchProgramOrWithoutAPasswordIsRefusedAndNothingIsStored) {
    // Clears a value that the caller's environment might hold; otherwise the second case would
    // find a password.
    unsetenv("QZ_TEST_NO_PASSWORD");
    WriteFile(Path("cert.p12"), "not read");
    const struct {
        const char* what;
        int patcher;
        std::string failure;
    } cases[] = {
        {"Linux program", pipeline::kLinuxPatcherId,
         "*** Ein Linux-Patch-Programm lässt sich nicht signieren (nur Windows-Programme tragen eine "
         "Authenticode-Signatur)!"},
        {"no password", pipeline::kWindowsPatcherId,
         "*** Kennwort des Zertifikats nicht lesbar: Umgebungsvariable QZ_TEST_NO_PASSWORD ist nicht gesetzt"},
    };
    const std::string windowsImage = "MZ never signed";
    platform::RegisterResource(pipeline::kPatcherResourceType, pipeline::kWindowsPatcherId, windowsImage.data(),
                               windowsImage.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pipeline::PipelineSettings settings = Settings();
        settings.patcherResourceId = c.patcher;
        settings.signing.certificate = Path("cert.p12");
        // The password is missing in both cases. The Linux row still expects its own message, so
        // the kind of program must be checked before the password is looked up.
        settings.signing.passwordSource = "env:QZ_TEST_NO_PASSWORD";
        BuildPipeline builder(frontEnd_, settings);
        ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kFailed) << Log();
        EXPECT_EQ(LinesFrom("Signiere", 5),
                  (std::vector<std::string>{"Signiere Patch-Programm mit " + Path("cert.p12") + "...", c.failure,
                                            "*** Abbruch!!!", "Aufräumen...", "Abgeschlossen"}))
            << Log();
        EXPECT_EQ(qztest::SortedNames(programFolder_ + "/Patch/tool"), std::vector<std::string>{});
        // Settings() switches the self-test on, so its absence from the log shows that signing
        // comes first and that its failure ends the build.
        EXPECT_EQ(Log().find("Selbsttest"), std::string::npos) << "an unsigned program is not tested either";
    }
}

}  // namespace
