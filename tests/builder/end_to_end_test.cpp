// Unattended builds end to end: project file -> QzPatchStd -compile -quit -> Setup.exe -> run it on an installed copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "builder/project/project_file.h"
#include "delta/delta.h"
#include "package/trailer.h"
#include "platform/library.h"
#include "tests/support/commands.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

namespace {

using qztest::Quote;
using qztest::WinPath;

using qztest::ReadFile;


// Runs a shell command as qztest::RunCommand does, on the console: without a display the builder opens no window.
int RunOnConsole(const std::string& command, const std::string& out, const std::string& err) {
    // The variables are unset in the child's shell only, so the test process keeps its own. The
    // semicolon lets the command begin with assignments or with a "cd ... &&" of its own.
    return qztest::RunCommand("unset DISPLAY WAYLAND_DISPLAY; " + command, out, err);
}

std::uint32_t Checksum(const std::string& path) {
    std::uint32_t crc = 0;
    (void)delta::FileChecksum(path, nullptr, &crc);
    return crc;
}

// Every test gets its own copy of the builder, an old and a new version of one small file, and a
// saved project that names them. A test that needs another project takes Loaded, changes it and
// saves it to projectFile_ before calling Build. Installed then lays out the old version, for the
// finished patch program to update.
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
        // Both versions are called lager.cfg in the examples, so the new one is renamed to fit
        // beside the old one in a single folder.
        ASSERT_EQ(platform::CopyFileTo(example + "alt/lager.cfg", Path("in/lager.cfg"), true), platform::kOk);
        ASSERT_EQ(platform::CopyFileTo(example + "neu/lager.cfg", Path("in/lager-neu.cfg"), true), platform::kOk);

        project::Project p;
        // The patch program looks for this name in the installed folder, so the file laid out
        // there has to carry it.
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
        // The pieces are joined as they stand: extra has to begin with a space, and environment
        // has to end with one or with a shell operator. Quoting keeps paths with spaces in one
        // piece.
        return RunOnConsole(environment + Quote(program_ + "/QzPatchStd") + " " + Quote(projectFile_) +
                              " -compile -quit" + extra,
                          Path("build.out"), Path("build.err"));
    }
    project::Project Loaded() {
        project::Project p;
        EXPECT_TRUE(project::LoadProjectFile(projectFile_, &p, nullptr));
        return p;
    }
    // The folder is the same on each call and is removed first, so a file patched by an earlier
    // run can't make a later one look successful. A path from an earlier call therefore names the
    // fresh copy afterwards.
    std::string Installed() {
        const std::string folder = Path("installed");
        qztest::RemoveTree(folder);
        EXPECT_EQ(platform::CreateFolder(folder), platform::kOk);
        EXPECT_EQ(platform::CopyFileTo(Path("in/lager.cfg"), folder + "/lager.cfg", true), platform::kOk);
        return folder;
    }
    // Where the program lands for the project as SetUp saves it. Tests that change the file name
    // or patchSavePath have to form their own path.
    std::string SetupExe() const { return program_ + "/Patch/lager/Setup.exe"; }

    std::string program_;
    std::string projectFile_;
};

TEST_F(EndToEnd, ALinuxPatchProgramUpdatesTheInstalledFileAndASecondRunReportsOutcome0) {
    ASSERT_EQ(Build(" -target linux"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    const std::string log = ReadFile(Path("build.out"));
    EXPECT_NE(log.find("OK: Gepatchte alte und neue Datei sind gleich\n"), std::string::npos) << log;
    const std::string end = "Aufräumen...\nAbgeschlossen\n";
    // Guards the subtraction below: with a shorter log the unsigned difference would wrap round,
    // and substr would throw.
    ASSERT_GT(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    // Setup.exe being alone in the folder shows that the build removed its work files from there.
    EXPECT_EQ(qztest::SortedNames(program_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});

    const std::string folder = Installed();
    const std::string command = Quote(SetupExe()) + " -path " + Quote(folder);
    // The exit status is the patch program's outcome: 1 means the file was updated. The same
    // command run again below gives 0, because there is nothing left to do.
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(Checksum(folder + "/lager.cfg"), Checksum(Path("in/lager-neu.cfg")));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 0) << "already the new version";
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
}

// Names as long as the file system allows: every work file of the build and of the patch
// program's run still fits, so both go through as for any other name.
TEST_F(EndToEnd, AnOldFileWithABaseNameAsLongAsTheSystemAllowsBuildsAndPatches) {
    // The lengths are 245 + 4 = 249, 251 + 4 = 255 and 255 without an extension; 255 is the usual
    // limit for one name on Linux. A work file named by simply adding a suffix would not fit.
    for (const std::string& name : {std::string(245, 'b') + ".cfg", std::string(251, 'c') + ".cfg",
                                    std::string(255, 'd')}) {
        SCOPED_TRACE(name.size());
        // Starts from the project saved by the previous round; only the two names of the old file
        // are replaced, and the new version stays lager-neu.cfg.
        project::Project p = Loaded();
        p.fileName = name;
        p.oldFileName = Path("in/" + name);
        ASSERT_EQ(platform::CopyFileTo(Path("in/lager.cfg"), p.oldFileName, true), platform::kOk);
        ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));
        ASSERT_EQ(Build(" -target linux"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
        EXPECT_EQ(ReadFile(Path("build.err")), "");
        // The output folder is named without the extension, so with the third name the folder
        // itself is 255 characters long.
        const std::string folder = program_ + "/Patch/" + platform::BaseName(name);
        EXPECT_EQ(qztest::SortedNames(folder), std::vector<std::string>{"Setup.exe"});

        const std::string installed = Installed();
        // Installed lays the file out as lager.cfg, so it has to get the long name the project now
        // expects.
        ASSERT_EQ(platform::MoveFileTo(installed + "/lager.cfg", installed + "/" + name), platform::kOk);
        const std::string command = Quote(folder + "/Setup.exe") + " -path " + Quote(installed);
        EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
        EXPECT_EQ(ReadFile(installed + "/" + name), ReadFile(Path("in/lager-neu.cfg")));
    }
}

TEST_F(EndToEnd, AWindowsPatchProgramUpdatesTheInstalledFileUnderWine) {
    const int built = Build("");
    const std::string log = ReadFile(Path("build.out"));
    // Checked before the assertion on the exit status, so that a tree without the Windows patcher
    // skips the test and does not fail it. A build that fails without this line in its log still
    // counts as a failure.
    if (built != 0 && log.find("*** Patch Erstellung schlug fehl!!!!!") != std::string::npos)
        GTEST_SKIP() << "the Windows patcher image was not embedded (build the Windows cross build first)";
    ASSERT_EQ(built, 0) << log << ReadFile(Path("build.err"));
    // Windows programs begin with these two letters, so this tells the result from a Linux
    // program.
    EXPECT_EQ(ReadFile(SetupExe()).substr(0, 2), "MZ");
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";

    const std::string folder = Installed();
    // Wine maps drive Z: to the root of the Unix file system, so "Z:" before an absolute path
    // names the same folder. The Windows program takes its switch with a slash, the Linux one with
    // a hyphen.
    const std::string command = Quote(qztest::Tool("wine-run")) + " " + Quote(SetupExe()) +
                                " /path " + Quote("Z:" + folder);
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(Checksum(folder + "/lager.cfg"), Checksum(Path("in/lager-neu.cfg")));
    EXPECT_EQ(RunOnConsole(command, Path("run.out"), Path("run.err")), 0);
}

TEST_F(EndToEnd, ABuildThatEndsEarlyExitsWith1AndShowsItsBoxesOnStderr) {
    // The library is looked for while the builder runs, so the program still starts without it.
    // The message speaks of QzUtil.dll on Linux too.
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
    // The two spaces before "nicht" enclose the empty name of the old file: the missing project
    // was replaced by an empty one, and the build stopped at its first input.
    EXPECT_EQ(ReadFile(Path("build.out")), " \nAlte Datei  nicht gefunden!\n");
    EXPECT_EQ(ReadFile(Path("build.err")), "") << "a project that is not there is no message";
}

TEST_F(EndToEnd, WithoutCompileOrWithAnUnknownTargetNothingIsBuilt) {
    // Each row is refused for its own reason: no -compile, an unknown target, an unknown packing.
    // The command is put together here because Build would add -compile itself.
    for (const char* switches : {" -quit", " -compile -target macos", " -compile -pack zstd"}) {
        SCOPED_TRACE(switches);
        EXPECT_EQ(RunOnConsole(Quote(program_ + "/QzPatchStd") + " " + Quote(projectFile_) + switches,
                             Path("build.out"), Path("build.err")),
                  2);
        EXPECT_EQ(ReadFile(Path("build.out")), "");
        EXPECT_NE(ReadFile(Path("build.err")), "");
        // Exit status 2 has to mean that nothing was begun, so not even the output folder may
        // exist.
        EXPECT_FALSE(platform::Exists(program_ + "/Patch"));
    }
}

// The compression method of the delta archive's member: the archive follows the script's.
unsigned DeltaMethod(const std::string& program) {
    // A program too short for the 25-byte trailer, or without a zip member where the delta should
    // begin, gives 0xFFFF, which matches neither method the tests compare with.
    const std::string bytes = ReadFile(program);
    if (bytes.size() < 25) return 0xFFFF;
    auto le32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        // Goes from the highest byte down, so the bytes 01 02 00 00 give 0x0201 = 513. The cast
        // keeps bytes from 0x80 up from being sign-extended.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t trailer = bytes.size() - 25;
    // The first two trailer fields add up to the start of the delta archive. The sum is formed in
    // size_t, so on a 64-bit machine two large 32-bit values can't wrap.
    const std::size_t delta = std::size_t(le32(trailer)) + le32(trailer + 4);
    // Bytes 8 and 9 of the member are read below, so ten bytes have to lie before the trailer.
    // "PK", 3, 4 opens the local header of a zip member.
    if (delta + 10 > trailer || bytes.compare(delta, 4, "PK\x03\x04") != 0) return 0xFFFF;
    // The method is a little-endian 16-bit field at offset 8 of the local header: the bytes 5F 00
    // give 95, which is XZ, and 08 00 give 8, which is Deflate.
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
    // The switch has to win over the file just written. The build after this one has no switch and
    // must follow the file again, which the method 95 below shows.
    ASSERT_EQ(Build(" -target linux -pack deflate"), 0) << ReadFile(Path("build.out"));
    EXPECT_EQ(DeltaMethod(SetupExe()), 8u);
    // No target is given, so this builds the Windows program, in the place where the Linux one
    // was.
    const int built = Build("");
    if (built != 0 && ReadFile(Path("build.out")).find("*** Patch Erstellung schlug fehl!!!!!") != std::string::npos)
        GTEST_SKIP() << "the Windows patcher image was not embedded (build the Windows cross build first)";
    ASSERT_EQ(built, 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    EXPECT_EQ(DeltaMethod(SetupExe()), 95u);
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";
    // The Linux run above has already patched the earlier copy, so the Windows program needs a
    // fresh one.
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
    // A rename can't cross from one device to another, so only different device numbers make the
    // builder move the program by another way. On a single device the test would prove nothing.
    if (!StatOf("/dev/shm", &shm) || !S_ISDIR(shm.st_mode) || !StatOf(program_, &build) || shm.st_dev == build.st_dev)
        GTEST_SKIP() << "no second file system beside the test folder";
    const qztest::ScratchFolder elsewhere("/dev/shm/");
    const std::string out = elsewhere.path();
    ASSERT_FALSE(out.empty());
    project::Project p = Loaded();
    // An absolute folder that takes the place of the one under Patch; Setup.exe goes directly into
    // it.
    p.patchSavePath = out;
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    EXPECT_EQ(Build(" -target linux"), 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    const std::string stored = out + "/Setup.exe";
    struct stat st {};
    ASSERT_TRUE(StatOf(stored, &st)) << ReadFile(Path("build.out"));
    // Execute permission is expected for owner, group and others alike, so each of the three bits
    // has to survive the move.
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
    // Both files are called lager.cfg here and differ only by folder, so a path resolved wrongly
    // could not find the right one by its name.
    ASSERT_EQ(platform::CopyFileTo(Path("in/lager-neu.cfg"), Path("repo/neu/lager.cfg"), true), platform::kOk);
    project::Project p = Loaded();
    p.oldFileName = "alt/lager.cfg";
    p.newFileName = "neu\\lager.cfg";  // as a project written on Windows names it
    p.patchSavePath = "dist";
    projectFile_ = Path("repo/lager.QzPatchStd");
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    // Saved under the absolute path above and only now made relative, since it is read by the
    // builder after the cd into elsewhere, not by this process. The paths inside the project have
    // to be taken from the project's folder: from elsewhere, alt/lager.cfg does not exist.
    projectFile_ = "../repo/lager.QzPatchStd";
    EXPECT_EQ(Build(" -target linux", "cd " + Quote(Path("elsewhere")) + " && "), 0)
        << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    EXPECT_EQ(qztest::SortedNames(Path("repo/dist")), std::vector<std::string>{"Setup.exe"});
    // A path taken from the current folder by mistake would leave something here.
    EXPECT_TRUE(qztest::SortedNames(Path("elsewhere")).empty());
    // The resolved paths must not be written back: the file still has to hold the relative names,
    // the backslash among them.
    EXPECT_EQ(ReadFile(Path("repo/lager.QzPatchStd")), project::ComposeProjectFile(p)) << "the project is unchanged";
}

// A German locale for the child: the system's own, or one made for this test alone.
// Empty when the machine cannot give one (no locale sources or no German messages).
std::string GermanLocaleEnvironment(const std::string& privateFolder) {
    // The text looked for comes from the C library's own German catalogue; without it even a
    // German locale would give English reasons.
    if (!platform::Exists("/usr/share/locale/de/LC_MESSAGES/libc.mo")) return std::string();
    // The pattern takes both spellings, de_DE.utf8 and de_DE.UTF-8. LANGUAGE is emptied in the
    // results because it outranks LC_ALL in the choice of messages.
    if (std::system("locale -a 2>/dev/null | grep -qix 'de_DE.utf-\\?8'") == 0)
        return "LANGUAGE= LC_ALL=de_DE.UTF-8 ";
    if (!platform::Exists("/usr/share/i18n/locales/de_DE")) return std::string();
    const std::string made = privateFolder + "/de_DE.UTF-8";
    // localedef can report a failure for mere warnings and still write the locale, so the folder's
    // existence decides in that case.
    if (std::system(("localedef -i de_DE -f UTF-8 " + Quote(made) + " >/dev/null 2>&1").c_str()) != 0 &&
        !platform::IsFolder(made))
        return std::string();
    // LOCPATH makes the C library look for compiled locales in this folder, so nothing has to be
    // installed on the system. The closing space lets the command follow directly.
    return "LANGUAGE= LOCPATH=" + Quote(privateFolder) + " LC_ALL=de_DE.UTF-8 ";
}

TEST_F(EndToEnd, TheReasonOfAFailedStoreSpeaksTheUsersLanguage) {
    ASSERT_EQ(platform::CreateFolder(Path("locale")), platform::kOk);
    const std::string german = GermanLocaleEnvironment(Path("locale"));
    if (german.empty()) GTEST_SKIP() << "no German locale and no way to make one";
    project::Project p = Loaded();
    // A folder that does not exist makes the last step fail with a system error whose text depends
    // on the language, after the patch itself has been built.
    p.patchSavePath = Path("no/such/folder");
    ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));

    EXPECT_EQ(Build(" -target linux", german), 1);
    const std::string log = ReadFile(Path("build.out"));
    EXPECT_NE(log.find("*** Grund: \"Datei oder Verzeichnis nicht gefunden\n"), std::string::npos) << log;
    // Numbers keep their form: the sizes are grouped with points, as in every locale.
    EXPECT_NE(log.find(" neue Datei\n"), std::string::npos) << log;
    // The same failure in the C locale gives the English text, so the German one above came from
    // the environment and is not fixed in the builder.
    EXPECT_EQ(Build(" -target linux", "LANGUAGE= LC_ALL=C "), 1);
    EXPECT_NE(ReadFile(Path("build.out")).find("*** Grund: \"No such file or directory\n"), std::string::npos);
}

// Adds a certificate made for the test and the means to sign, verify and run Windows programs.
// SetUp skips the whole test when osslsigncode is absent, so the test bodies can rely on cert_.
class Signing : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (!qztest::Installed("osslsigncode")) GTEST_SKIP() << "osslsigncode is not installed (tools/install-deps.sh)";
        ASSERT_TRUE(qztest::MakeTestCertificate(MakeFolder("cert"), &cert_)) << ReadFile(Path("cert/openssl.log"));
    }
    // An empty passwordSource means the right one, the password file that belongs to the
    // certificate. Tests of failing or malformed sources pass their own text.
    std::string SignSwitches(const std::string& passwordSource = "") const {
        return " -sign " + Quote(cert_.pkcs12) + " -signpass " +
               Quote(passwordSource.empty() ? "file:" + cert_.passwordFile : passwordSource);
    }
    // osslsigncode's verdict on a program against the test's CA: its exit status.
    int Verify(const std::string& program) {
        return qztest::RunCommand("osslsigncode verify -CAfile " + Quote(cert_.caCertificate) + " -in " + Quote(program),
                          Path("verify.out"), Path("verify.err"));
    }
    // Runs a Windows patch program under the tests' Wine prefix.
    int Wine(const std::string& program, const std::string& arguments) {
        return qztest::RunCommand(Quote(qztest::Tool("wine-run")) + " " + Quote(program) + arguments,
                          Path("run.out"), Path("run.err"));
    }
    // Judges by the log of the latest build, so it is meaningful only after Build and before the
    // next one. The tests ask it before they check the exit status, and skip when it is false.
    bool WindowsImageEmbedded() {
        return ReadFile(Path("build.out")).find("*** Patch Erstellung schlug fehl!!!!!") == std::string::npos;
    }

    qztest::TestCertificate cert_;
};

// Each path type, the program signed: osslsigncode accepts it against the test's CA, and
// the patcher finds its payload before the certificate table. With the self-test on, the
// builder runs the signed program under Wine itself first (for the types that take /path).
TEST_F(Signing, ASignedWindowsProgramVerifiesAgainstItsCaAndUpdatesUnderWineWithEachPathType) {
    if (!qztest::Installed("wine")) GTEST_SKIP() << "wine is not installed";
    // The builder's own Wine runs use the tests' prefix, made ready here.
    const std::string environment = "WINEPREFIX=" + Quote(std::string(QZ_SOURCE_DIR) + "/build/wineprefix") + " ";
    // A first harmless command makes Wine set up its prefix, so that this does not happen during
    // the builder's own self-test.
    ASSERT_EQ(Wine("cmd", " /c exit 0"), 0);
    // The process number in the key keeps test processes running at the same time from changing
    // each other's registry value.
    const std::string key = "HKCU\\Software\\QzSignTest" + std::to_string(getpid());
    const struct {
        int type;
        std::string arguments;
        // Types 0 and 1 find the folder without help, through fixPath or the registry value; types
        // 2 and 3 are given it with /path. Only the latter two are expected to report a passed
        // self-test.
        bool selfTested;
    } cases[] = {{0, " /quiet", false}, {1, " /quiet", false}, {2, " /quiet /path ", true}, {3, " /quiet /path ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string folder = Installed();
        project::Project p = Loaded();
        p.installPathType = c.type;
        // fixPath and regPath are set in every round, and installPathType decides which one
        // counts. The last part of regPath, Ordner, is the name of the value and not of a key.
        p.fixPath = WinPath(folder);
        p.regPath = "HKEY_CURRENT_USER\\Software\\QzSignTest" + std::to_string(getpid()) + "\\Ordner";
        ASSERT_TRUE(project::SaveProjectFile(projectFile_, p, nullptr));
        if (c.type == 1) {
            // Stores the installed folder under the value that regPath names; HKCU is the short
            // form of HKEY_CURRENT_USER.
            ASSERT_EQ(Wine("reg", " add " + Quote(key) + " /v Ordner /d " + Quote(WinPath(folder)) + " /f"), 0);
        }
        const int built = Build(SignSwitches() + " -selftest", environment);
        if (!WindowsImageEmbedded()) GTEST_SKIP() << "the Windows patcher image was not embedded";
        const std::string log = ReadFile(Path("build.out"));
        ASSERT_EQ(built, 0) << log << ReadFile(Path("build.err"));
        EXPECT_NE(log.find("Signiere Patch-Programm mit " + cert_.pkcs12 + "...\nOK: Patch-Programm signiert\n"),
                  std::string::npos)
            << log;
        // The switch is given for each type, so the log also has to stay without the success line
        // where no self-test can take place.
        EXPECT_EQ(log.find("OK: Selbsttest bestanden") != std::string::npos, c.selfTested) << log;
        EXPECT_EQ(Verify(SetupExe()), 0) << ReadFile(Path("verify.out"));
        EXPECT_NE(ReadFile(Path("verify.out")).find("Signature verification: ok"), std::string::npos);
        EXPECT_EQ(qztest::SortedNames(program_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});

        // The folder is added only for types 2 and 3, whose arguments end in "/path ". The others
        // have to find it by themselves.
        const std::string arguments = c.arguments + (c.type >= 2 ? Quote(WinPath(folder)) : std::string());
        EXPECT_EQ(Wine(SetupExe(), arguments), 1) << ReadFile(Path("run.err"));
        EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager-neu.cfg")));
        EXPECT_EQ(Wine(SetupExe(), arguments), 0) << "already the new version";
    }
    (void)Wine("reg", " delete " + Quote(key) + " /f");
}

// What the signature covers: a changed byte of the payload fails osslsigncode's check and
// the patcher's own; bytes appended behind the signature make a damaged program, which
// never runs on what it finds there.
TEST_F(Signing, AChangedSignedProgramFailsVerificationAndThePatchersChecks) {
    if (!qztest::Installed("wine")) GTEST_SKIP() << "wine is not installed";
    const int built = Build(SignSwitches());
    if (!WindowsImageEmbedded()) GTEST_SKIP() << "the Windows patcher image was not embedded";
    ASSERT_EQ(built, 0) << ReadFile(Path("build.out"));
    const std::string good = ReadFile(SetupExe());
    package::PackageTrailer trailer;
    // The offsets are read from the finished, signed program, so the trailer has to be found
    // although a signature follows it.
    ASSERT_EQ(package::ReadPackageTrailer(SetupExe(), &trailer), package::TrailerResult::kOk);
    // Makes sure the file reaches past the delta's 30-byte member header before bytes in that
    // region are looked up.
    ASSERT_LT(trailer.DeltaOffset() + 40, good.size());
    // A byte of the compressed data of the member whose local header starts at member.
    auto flipped = [&good](std::size_t member) {
        const auto byte = [&good](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(good[at])); };
        // A local header has 30 fixed bytes, with the name length at offset 26 and the extra
        // length at 28, both little-endian. A name of 10 bytes and no extra field put the data at
        // member + 40, and 4 more reach a byte inside it.
        const std::size_t at = member + 30 + (byte(member + 26) | byte(member + 27) << 8) +
                               (byte(member + 28) | byte(member + 29) << 8) + 4;
        std::string bytes = good;
        // Exclusive-or with one set bit always gives a different byte, whatever was there before.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    // The first two rows change what the signature covers, in the delta and in the script. The
    // third leaves the signed part as it was, so osslsigncode is not asked there, but the patcher
    // still has to answer with 6.
    const struct {
        const char* what;
        std::string bytes;
        bool checkSignature;
        int outcome;  // 6: a damaged program, whichever part of it was changed
    } cases[] = {
        {"a byte of the delta's data", flipped(trailer.DeltaOffset()), true, 6},
        {"a byte of the script's data", flipped(trailer.scriptOffset), true, 6},
        {"bytes appended after the signature", good + "angehängt", false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program = Path("changed.exe");
        qztest::WriteFile(program, c.bytes);
        if (c.checkSignature) {
            EXPECT_NE(Verify(program), 0) << ReadFile(Path("verify.out"));
        }
        const std::string folder = Installed();
        EXPECT_EQ(Wine(program, " /quiet /path " + Quote(WinPath(folder))), c.outcome) << ReadFile(Path("run.err"));
        // The outcome alone would not show a file damaged before the error was noticed, so the
        // content is compared with the old version.
        EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("in/lager.cfg"))) << "the installed file is untouched";
    }
}

TEST_F(Signing, ASigningThatFailsEndsTheBuildWith1AndStoresNothing) {
    qztest::WriteFile(Path("wrong.pass"), "falsch");
    // A variable of this name inherited from the caller would turn the row about a missing
    // variable into another error.
    unsetenv("QZ_TEST_UNSET_PASSWORD");
    // Each row breaks a different stage: opening the certificate, reading the password, finding
    // the tool, reaching the time-stamp server. In the third row the builder still starts because
    // it is called by its full path, and QZ_PW is set so that the password is not what fails.
    const struct {
        const char* what;
        std::string switches;
        std::string environment;
        std::string line;
    } cases[] = {
        {"wrong password", SignSwitches("file:" + Path("wrong.pass")), "",
         "*** Zertifikat " + cert_.pkcs12 + " lässt sich nicht öffnen (falsches Kennwort?) (Failed to parse PKCS#12 file: " +
             cert_.pkcs12 + " (Wrong password?))\n"},
        {"no such variable", SignSwitches("env:QZ_TEST_UNSET_PASSWORD"), "",
         "*** Kennwort des Zertifikats nicht lesbar: Umgebungsvariable QZ_TEST_UNSET_PASSWORD ist nicht gesetzt\n"},
        {"no osslsigncode", SignSwitches("env:QZ_PW"), "QZ_PW=x PATH=/nonexistent ",
         "*** Signieren nicht möglich: osslsigncode nicht gefunden!\n"},
        // Nothing listens there: the signature is made, its time stamp is not.
        {"time-stamp server unreachable", SignSwitches() + " -timestamp http://127.0.0.1:9/", "",
         "*** Signieren schlug fehl! (HTTP failure: Failed to get data from http://127.0.0.1:9/)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int built = Build(c.switches, c.environment);
        if (!WindowsImageEmbedded()) GTEST_SKIP() << "the Windows patcher image was not embedded";
        EXPECT_EQ(built, 1);
        const std::string log = ReadFile(Path("build.out"));
        // The reason has to be followed directly by the abort and the clean-up lines, so the
        // failure ends the build and the work files are still dealt with.
        EXPECT_NE(log.find(c.line + "*** Abbruch!!!\nAufräumen...\nAbgeschlossen\n"), std::string::npos) << log;
        EXPECT_EQ(qztest::SortedNames(program_ + "/Patch/lager"), std::vector<std::string>{}) << "nothing stored";
    }
}

// The profile the window keeps (here ~/.QzPatchStd) holds for builds without a window too.
TEST_F(Signing, TheProfilesSigningAndSelfTestHoldForUnattendedBuilds) {
    const std::string home = MakeFolder("home");
    // HOME points the builder at this profile. Build is called without signing switches below, so
    // both the signature and the self-test can come only from here.
    qztest::WriteFile(home + "/.QzPatchStd", "[Signing]\nEnabled=1\nCertificate=" + cert_.pkcs12 +
                                                 "\nPasswordSource=file:" + cert_.passwordFile +
                                                 "\n[Build]\nSelfTest=1\n");
    // The Windows program's self-test runs in the tests' Wine prefix, not one made in that home. The prefix
    // is made ready first: a Wine that made it itself would link its Documents into this passing home.
    const std::string environment =
        "HOME=" + Quote(home) + " WINEPREFIX=" + Quote(std::string(QZ_SOURCE_DIR) + "/build/wineprefix") + " ";
    // Without Wine there is no prefix to prepare, and the test goes on to check the signature all
    // the same.
    if (qztest::Installed("wine")) {
        ASSERT_EQ(Wine("cmd", " /c exit 0"), 0);
    }
    const int built = Build("", environment);
    if (!WindowsImageEmbedded()) GTEST_SKIP() << "the Windows patcher image was not embedded";
    const std::string log = ReadFile(Path("build.out"));
    ASSERT_EQ(built, 0) << log;
    EXPECT_NE(log.find("OK: Patch-Programm signiert\n"), std::string::npos) << log;
    EXPECT_EQ(Verify(SetupExe()), 0) << ReadFile(Path("verify.out"));
    // The self-test of a Linux program; signing it is refused, as on the command line.
    ASSERT_EQ(Build(" -target linux", environment), 1);
    EXPECT_NE(ReadFile(Path("build.out")).find("*** Ein Linux-Patch-Programm lässt sich nicht signieren"), std::string::npos);
    // The certificate stays named while Enabled is 0, so the flag alone has to switch signing off.
    // The self-test stays on and has to run for the Linux program.
    qztest::WriteFile(home + "/.QzPatchStd", "[Signing]\nEnabled=0\nCertificate=" + cert_.pkcs12 + "\n[Build]\nSelfTest=1\n");
    ASSERT_EQ(Build(" -target linux", environment), 0) << ReadFile(Path("build.out"));
    EXPECT_NE(ReadFile(Path("build.out")).find("OK: Selbsttest bestanden"), std::string::npos) << ReadFile(Path("build.out"));
    EXPECT_EQ(ReadFile(Path("build.out")).find("Signiere"), std::string::npos);
}

TEST_F(Signing, AnIncompleteOrUnknownSigningRequestBuildsNothing) {
    // The switches are refused before any work: exit status 2, an empty log and nothing but the
    // message on stderr. The fourth row ends in a switch without its value, and the last one is
    // complete but meant for the wrong target.
    const struct {
        std::string switches;
        std::string message;
    } cases[] = {
        {" -sign " + Quote(cert_.pkcs12), "-sign ohne -signpass (env:NAME oder file:PFAD)\n"},
        {" -signpass env:X", "-signpass ohne -sign\n"},
        {SignSwitches("kennwort"), "Unbekannte Kennwortquelle: kennwort (env:NAME oder file:PFAD)\n"},
        {SignSwitches() + " -timestamp", "Schalter -timestamp ohne Wert\n"},
        {SignSwitches() + " -target linux", "Ein Linux-Patch-Programm lässt sich nicht signieren (nur Windows-Programme)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        EXPECT_EQ(Build(c.switches), 2);
        EXPECT_EQ(ReadFile(Path("build.out")), "");
        EXPECT_EQ(ReadFile(Path("build.err")), c.message);
        EXPECT_FALSE(platform::Exists(program_ + "/Patch")) << "nothing built";
    }
}

}  // namespace
