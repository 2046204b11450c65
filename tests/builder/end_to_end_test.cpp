// Unattended builds end to end: project file -> QzPatchStd -compile -quit -> Setup.exe -> run it on an installed copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "builder/project/project_file.h"
#include "delta/delta.h"
#include "platform/library.h"
#include "tests/support/commands.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::Quote;

using qztest::ReadFile;


// Runs a shell command as qztest::RunCommand does, on the console: without a display the builder opens no window.
int RunOnConsole(const std::string& command, const std::string& out, const std::string& err) {
    return qztest::RunCommand("unset DISPLAY WAYLAND_DISPLAY; " + command, out, err);
}

std::uint32_t Checksum(const std::string& path) {
    std::uint32_t crc = 0;
    (void)delta::FileChecksum(path, nullptr, &crc);
    return crc;
}

class EndToEnd : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        // A program folder of our own, so parallel tests never share build folders.
        program_ = Path("prog");
        ASSERT_EQ(platform::CreateFolder(program_), platform::kOk);
        for (const char* file : {"QzPatchStd", "libQzUtil.so"})
            ASSERT_EQ(platform::CopyFileTo(std::string(QZ_DIST_DIR) + "/" + file, program_ + "/" + file, true),
                      platform::kOk)
                << file;
        ASSERT_EQ(platform::MakeExecutable(program_ + "/QzPatchStd"), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(Path("in")), platform::kOk);
        const std::string example = std::string(QZ_SOURCE_DIR) + "/examples/lager/";
        ASSERT_EQ(platform::CopyFileTo(example + "alt/lager.cfg", Path("in/lager.cfg"), true), platform::kOk);
        ASSERT_EQ(platform::CopyFileTo(example + "neu/lager.cfg", Path("in/lager-neu.cfg"), true), platform::kOk);

        project::Project p;
        p.fileName = "lager.cfg";
        p.oldFileName = Path("in/lager.cfg");
        p.newFileName = Path("in/lager-neu.cfg");
        p.installDir = "Lagerverwaltung";
        p.installPathType = 2;
        projectFile_ = Path("lager.QzPatchStd");
        ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));
    }

    // environment: assignments put before the command, as a shell takes them.
    int Build(const std::string& extra, const std::string& environment = "") {
        return RunOnConsole(environment + Quote(program_ + "/QzPatchStd") + " " + Quote(projectFile_) +
                              " -compile -quit" + extra,
                          Path("build.out"), Path("build.err"));
    }
    project::Project Loaded() {
        project::Project p;
        EXPECT_TRUE(project::LoadProjectFile(projectFile_, &p, nullptr));
        return p;
    }
    std::string Installed() {
        const std::string folder = Path("installed");
        qztest::RemoveTree(folder);
        EXPECT_EQ(platform::CreateFolder(folder), platform::kOk);
        EXPECT_EQ(platform::CopyFileTo(Path("in/lager.cfg"), folder + "/lager.cfg", true), platform::kOk);
        return folder;
    }
    std::string SetupExe() const { return program_ + "/Patch/lager/Setup.exe"; }

    std::string program_;
    std::string projectFile_;
};

TEST_F(EndToEnd, ALinuxPatchProgramUpdatesTheInstalledFileAndASecondRunReportsOutcome0) {
    ASSERT_EQ(Build(" -target linux"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    const std::string log = ReadFile(Path("build.out"));
    EXPECT_NE(log.find("OK: Gepatchte alte und neue Datei sind gleich\n"), std::string::npos) << log;
    const std::string end = "Aufräumen...\nAbgeschlossen\n";
    ASSERT_GT(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    EXPECT_EQ(qztest::SortedNames(program_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});

    const std::string folder = Installed();
    const std::string command = Quote(SetupExe()) + " -path " + Quote(folder);
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(Checksum(folder + "/lager.cfg"), Checksum(Path("in/lager-neu.cfg")));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 0) << "already the new version";
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
}

TEST_F(EndToEnd, AWindowsPatchProgramUpdatesTheInstalledFileUnderWine) {
    const int built = Build("");
    const std::string log = ReadFile(Path("build.out"));
    if (built != 0 && log.find("*** Patch Erstellung schlug fehl!!!!!") != std::string::npos)
        GTEST_SKIP() << "the Windows patcher image was not embedded (build the Windows cross build first)";
    ASSERT_EQ(built, 0) << log << ReadFile(Path("build.err"));
    EXPECT_EQ(ReadFile(SetupExe()).substr(0, 2), "MZ");
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";

    const std::string folder = Installed();
    const std::string command = Quote(qztest::Tool("wine-run")) + " " + Quote(SetupExe()) +
                                " /path " + Quote("Z:" + folder);
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(Checksum(folder + "/lager.cfg"), Checksum(Path("in/lager-neu.cfg")));
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 0);
}

TEST_F(EndToEnd, ABuildThatEndsEarlyExitsWith1AndShowsItsBoxesOnStderr) {
    ASSERT_EQ(platform::RemoveFile(program_ + "/libQzUtil.so"), platform::kOk);
    EXPECT_EQ(Build(" -target linux"), 1);
    EXPECT_EQ(ReadFile(Path("build.out")), " \n*** Nicht möglich, da QzUtil.dll fehlt!\n");
    EXPECT_NE(ReadFile(Path("build.err"))
                  .find("QzPatcher Standard: Die QzUtil.dll wurde nicht gefunden\nDaten können nicht geschrieben werden!"),
              std::string::npos)
        << ReadFile(Path("build.err"));
}

TEST_F(EndToEnd, AMissingProjectBuildsTheEmptyProjectAndReportsTheMissingFile) {
    projectFile_ = Path("nothing.QzPatchStd");
    EXPECT_EQ(Build(" -target linux"), 1);
    EXPECT_EQ(ReadFile(Path("build.out")), " \nAlte Datei  nicht gefunden!\n");
    EXPECT_EQ(ReadFile(Path("build.err")), "") << "a project that is not there is no message";
}

TEST_F(EndToEnd, WithoutCompileOrWithAnUnknownTargetNothingIsBuilt) {
    for (const char* switches : {" -quit", " -compile -target macos", " -compile -pack zstd"}) {
        SCOPED_TRACE(switches);
        EXPECT_EQ(RunOnConsole(Quote(program_ + "/QzPatchStd") + " " + Quote(projectFile_) + switches,
                             Path("build.out"), Path("build.err")),
                  2);
        EXPECT_EQ(ReadFile(Path("build.out")), "");
        EXPECT_NE(ReadFile(Path("build.err")), "");
        EXPECT_FALSE(platform::Exists(program_ + "/Patch"));
    }
}

// The compression method of the delta archive's member: the archive follows the script's.
unsigned DeltaMethod(const std::string& program) {
    const std::string bytes = ReadFile(program);
    if (bytes.size() < 25) return 0xFFFF;
    auto le32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t trailer = bytes.size() - 25;
    const std::size_t delta = std::size_t(le32(trailer)) + le32(trailer + 4);
    if (delta + 10 > trailer || bytes.compare(delta, 4, "PK\x03\x04") != 0) return 0xFFFF;
    return static_cast<unsigned char>(bytes[delta + 8]) | static_cast<unsigned char>(bytes[delta + 9]) << 8;
}

// LZMA from the settings file or the switch: both patchers read the XZ member.
TEST_F(EndToEnd, WithLzmaChosenBothPatchProgramsCarryAnXzDeltaAndUpdateTheInstalledFile) {
    ASSERT_EQ(Build(" -target linux -pack lzma"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    EXPECT_EQ(DeltaMethod(SetupExe()), 95u);
    const std::string log = ReadFile(Path("build.out"));
    EXPECT_NE(log.find("Komprimiere Patch...\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" gepackt\n"), std::string::npos) << log;
    EXPECT_EQ(qztest::SortedNames(program_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});
    std::string folder = Installed();
    EXPECT_EQ(RunOnConsole(Quote(SetupExe()) + " -path " + Quote(folder), Path("run.out"), Path("run.err")), 1)
        << ReadFile(Path("run.err"));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));

    // The settings file says LZMA; the switch can still ask for Deflate.
    qztest::WriteFile(program_ + "/qzpatchstd.ini", std::string("\x01\0\0\0\0\0\0\0\x01\0\0\0", 12));
    ASSERT_EQ(Build(" -target linux -pack deflate"), 0) << ReadFile(Path("build.out"));
    EXPECT_EQ(DeltaMethod(SetupExe()), 8u);
    const int built = Build("");
    if (built != 0 && ReadFile(Path("build.out")).find("*** Patch Erstellung schlug fehl!!!!!") != std::string::npos)
        GTEST_SKIP() << "the Windows patcher image was not embedded (build the Windows cross build first)";
    ASSERT_EQ(built, 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    EXPECT_EQ(DeltaMethod(SetupExe()), 95u);
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";
    folder = Installed();
    const std::string command = Quote(qztest::Tool("wine-run")) + " " + Quote(SetupExe()) +
                                " /path " + Quote("Z:" + folder);
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
}

bool StatOf(const std::string& path, struct stat* st) { return stat(path.c_str(), st) == 0; }

TEST_F(EndToEnd, APatchProgramStoredOnAnotherFileSystemArrivesWholeAndExecutable) {
    // /dev/shm is a memory file system on Linux, a device of its own.
    struct stat shm {}, build {};
    if (!StatOf("/dev/shm", &shm) || !S_ISDIR(shm.st_mode) || !StatOf(program_, &build) || shm.st_dev == build.st_dev)
        GTEST_SKIP() << "no second file system beside the test folder";
    const qztest::ScratchFolder elsewhere("/dev/shm/");
    const std::string out = elsewhere.path();
    ASSERT_FALSE(out.empty());
    project::Project p = Loaded();
    p.patchSavePath = out;
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    EXPECT_EQ(Build(" -target linux"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    const std::string stored = out + "/Setup.exe";
    struct stat st {};
    ASSERT_TRUE(StatOf(stored, &st)) << ReadFile(Path("build.out"));
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the Linux patch program stays executable";
    EXPECT_FALSE(platform::Exists(SetupExe())) << "moved, not copied";
    const std::string folder = Installed();
    EXPECT_EQ(RunOnConsole(Quote(stored) + " -path " + Quote(folder), Path("run.out"), Path("run.err")), 1)
        << ReadFile(Path("run.err"));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
}

TEST_F(EndToEnd, AProjectWithRelativePathsBuildsBesideItselfFromAnyFolder) {
    // The project and its files live together (say in a repository); the build starts elsewhere.
    for (const char* folder : {"repo", "repo/alt", "repo/neu", "repo/dist", "elsewhere"})
        ASSERT_EQ(platform::CreateFolder(Path(folder)), platform::kOk);
    ASSERT_EQ(platform::CopyFileTo(Path("in/lager.cfg"), Path("repo/alt/lager.cfg"), true), platform::kOk);
    ASSERT_EQ(platform::CopyFileTo(Path("in/lager-neu.cfg"), Path("repo/neu/lager.cfg"), true), platform::kOk);
    project::Project p = Loaded();
    p.oldFileName = "alt/lager.cfg";
    p.newFileName = "neu\\lager.cfg";  // as a project written on Windows names it
    p.patchSavePath = "dist";
    projectFile_ = Path("repo/lager.QzPatchStd");
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    projectFile_ = "../repo/lager.QzPatchStd";
    EXPECT_EQ(Build(" -target linux", "cd " + Quote(Path("elsewhere")) + " && "), 0)
        << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    EXPECT_EQ(qztest::SortedNames(Path("repo/dist")), std::vector<std::string>{"Setup.exe"});
    EXPECT_TRUE(qztest::SortedNames(Path("elsewhere")).empty());
    EXPECT_EQ(ReadFile(Path("repo/lager.QzPatchStd")), project::ComposeProjectFile(p)) << "the project is unchanged";
}

// A German locale for the child: the system's own, or one made for this test alone.
// Empty when the machine cannot give one (no locale sources or no German messages).
std::string GermanLocaleEnvironment(const std::string& privateFolder) {
    if (!platform::Exists("/usr/share/locale/de/LC_MESSAGES/libc.mo")) return std::string();
    if (std::system("locale -a 2>/dev/null | grep -qix 'de_DE.utf-\\?8'") == 0)
        return "LANGUAGE= LC_ALL=de_DE.UTF-8 ";
    if (!platform::Exists("/usr/share/i18n/locales/de_DE")) return std::string();
    const std::string made = privateFolder + "/de_DE.UTF-8";
    if (std::system(("localedef -i de_DE -f UTF-8 " + Quote(made) + " >/dev/null 2>&1").c_str()) != 0 &&
        !platform::IsFolder(made))
        return std::string();
    return "LANGUAGE= LOCPATH=" + Quote(privateFolder) + " LC_ALL=de_DE.UTF-8 ";
}

TEST_F(EndToEnd, TheReasonOfAFailedStoreSpeaksTheUsersLanguage) {
    ASSERT_EQ(platform::CreateFolder(Path("locale")), platform::kOk);
    const std::string german = GermanLocaleEnvironment(Path("locale"));
    if (german.empty()) GTEST_SKIP() << "no German locale and no way to make one";
    project::Project p = Loaded();
    p.patchSavePath = Path("no/such/folder");
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    EXPECT_EQ(Build(" -target linux", german), 1);
    const std::string log = ReadFile(Path("build.out"));
    EXPECT_NE(log.find("*** Grund: \"Datei oder Verzeichnis nicht gefunden\n"), std::string::npos) << log;
    // Numbers keep their form: the sizes are grouped with points, as in every locale.
    EXPECT_NE(log.find(" neue Datei\n"), std::string::npos) << log;
    EXPECT_EQ(Build(" -target linux", "LANGUAGE= LC_ALL=C "), 1);
    EXPECT_NE(ReadFile(Path("build.out")).find("*** Grund: \"No such file or directory\n"), std::string::npos);
}

}  // namespace
