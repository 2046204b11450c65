// The patcher's run in process, with a stand-in delta engine: outcomes, boxes, path types, working folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <grp.h>  // setgroups
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include "patcher/extract.h"
#include "patcher/patch_run.h"
#include "platform/dialogs.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "test_files.h"
#include "tests/support/box_recorder.h"
#include "tests/support/commands.h"  // HoldingChild

namespace {

using namespace qztest;

// The stand-in delta: "DELTA" followed by the new file's bytes; "FAIL" makes applying fail.
delta::DeltaResult FakeApply(const std::string& oldPath, const std::string& deltaPath, const std::string& output) {
    if (!platform::Exists(oldPath)) return delta::kDeltaInputUnreadable;
    const std::string bytes = ReadFile(deltaPath);
    if (bytes.compare(0, 5, "DELTA") != 0) return delta::kDeltaApplyFailed;
    platform::File out;
    if (out.Open(output, platform::File::Mode::CreateAlways) != platform::kOk) return delta::kDeltaOutputNotCreatable;
    return out.Write(bytes.data() + 5, bytes.size() - 5) == platform::kOk ? delta::kDeltaOk
                                                                           : delta::kDeltaOutputNotCreatable;
}

bool FakeChecksum(const std::string& path, std::uint32_t* crc) {
    const std::string bytes = ReadFile(path);
    // ReadFile answers with this text for a missing file, so it must not be checksummed as if it
    // were content.
    if (bytes == "<missing>") return false;
    *crc = Crc(bytes);
    return true;
}

// Fails without touching either file, so a target that changes despite it was changed by another
// step of the run.
platform::ErrorCode FailingReplace(const std::string&, const std::string&) { return platform::kErrDiskFull; }

// Applying that is killed after writing part of the rebuilt file.
delta::DeltaResult KilledApply(const std::string& oldPath, const std::string& deltaPath, const std::string& output) {
    qztest::WriteFile(output, "part of the new version");
    (void)oldPath, (void)deltaPath;
    raise(SIGKILL);
    return delta::kDeltaApplyFailed;
}

// Where a run stops while it puts the new content in place of the installed file: killed
// before the first byte, half way through an in-place copy, after the last byte, or a copy
// that fails half way (a full disk) and returns.
enum class ReplaceStop { KilledBefore, KilledHalfWay, KilledAfter, FailsHalfWay };
ReplaceStop gReplaceStop = ReplaceStop::KilledBefore;

platform::ErrorCode StoppingReplace(const std::string& target, const std::string& rebuilt) {
    if (gReplaceStop == ReplaceStop::KilledAfter) {
        (void)patcher::ReplaceFileContent(target, rebuilt);
        raise(SIGKILL);
    }
    if (gReplaceStop == ReplaceStop::KilledBefore) raise(SIGKILL);
    const std::string content = qztest::ReadFile(rebuilt);
    platform::File out;
    if (out.Open(target, platform::File::Mode::Write) != platform::kOk ||
        out.Write(content.data(), content.size() / 2) != platform::kOk)
        return platform::kErrGeneric;
    out.Close();
    if (gReplaceStop == ReplaceStop::KilledHalfWay) raise(SIGKILL);
    return platform::kErrDiskFull;
}

// The two contents differ in length as well as in text, so a target that was only partly
// overwritten equals neither.
const std::string kOld = "old version of the tool\n" + std::string(3000, 'o');
const std::string kNew = "new version of the tool\n" + std::string(5000, 'n');

class PatchRunTest : public TestFolder {
public:
    void SetUp() override {
        TestFolder::SetUp();
        temp_ = MakeFolder("temp");
        install_ = MakeFolder("install");
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        script_ = FixedPathScript(install_, "tool.bin", kOld, kNew);
        WriteFile(install_ + "tool.bin", kOld);
    }
    void TearDown() override {
        boxes_.ClearBoxes();
        scriptZip_.clear();
        deltaZip_.clear();
        services_ = patcher::PatchServices {&FakeApply, &FakeChecksum, &patcher::ReplaceFileContent};
        TestFolder::TearDown();
    }

    // Writes the patch program and runs it; returns the exit code.
    int Run(std::vector<std::string> args = {}) {
        const std::string program = Path("Setup.exe");
        WriteFile(program, AssemblePatchProgram(std::string(4096, 'M'), scriptZip_.empty() ? ScriptZip() : scriptZip_,
                                                deltaZip_.empty() ? ZipOf("tool.pch", "DELTA" + kNew) : deltaZip_));
        patcher::PatchRunSettings settings;
        settings.ownPath = program;
        settings.arguments = std::move(args);
        settings.tempFolder = temp_;
        settings.windowsFolder = "/etc/";
        settings.systemFolder = "/usr/lib/";
        settings.services = services_;
        return patcher::PatchRun(std::move(settings)).Run();
    }
    std::string ScriptZip() const { return ZipOf("t2.tmp", package::ComposePatchScript(script_)); }
    std::string Work(int n = 0) const { return temp_ + "SetupTemp" + std::to_string(n) + "/"; }
    std::string Target() const { return install_ + "tool.bin"; }
    void ExpectOneBox(const std::string& caption, const std::string& text) {
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].caption, caption);
        EXPECT_EQ(boxes_.boxes()[0].text, text);
        EXPECT_EQ(boxes_.boxes()[0].icon, caption == "Patch-Information" ? platform::BoxIcon::Information
                                                                 : platform::BoxIcon::Error);
    }

    std::string temp_, install_;
    package::PatchScriptValues script_;
    std::string scriptZip_, deltaZip_;
    patcher::PatchServices services_ {&FakeApply, &FakeChecksum, &patcher::ReplaceFileContent};
    qztest::BoxRecorder boxes_;
};

TEST_F(PatchRunTest, UpdatesTheTargetKeepsItsModeReportsSuccessAndCleansUp) {
    // A mode that a newly created file would not get by itself, so finding it afterwards proves
    // that it was carried over.
    chmod(Target().c_str(), 0751);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadFile(Target()), kNew);
    struct stat st {};
    ASSERT_EQ(stat(Target().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    ExpectOneBox("Patch-Information", Target() + "\nDas Update war erfolgreich.");
    EXPECT_FALSE(platform::Exists(Work()));
    std::vector<platform::DirEntry> left;
    ASSERT_EQ(platform::ListFolder(install_, &left), platform::kOk);
    EXPECT_EQ(left.size(), 1u);  // no replacement file stays beside the target
}

TEST_F(PatchRunTest, ALinkedTargetStaysALinkAndTheFileKeepsItsOwner) {
    const std::string real = MakeFolder("real") + "tool.bin.1";
    WriteFile(real, kOld);
    ::unlink(Target().c_str());
    ASSERT_EQ(symlink(real.c_str(), Target().c_str()), 0);
    // Giving a file to another user needs root, so the owner is checked only then; the link is
    // checked in both cases.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(real.c_str(), 1234, 4321), 0);
    }
    EXPECT_EQ(Run(), 1);
    struct stat st {};
    // lstat looks at the link itself, while the stat below follows it to the real file.
    ASSERT_EQ(lstat(Target().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), kNew);
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
}

TEST_F(PatchRunTest, RunningTheSamePatchTwiceFindsTheNewVersion) {
    EXPECT_EQ(Run(), 1);
    boxes_.ClearBoxes();
    EXPECT_EQ(Run(), 0);
    ExpectOneBox("Patch-Information", Target() + "\nist bereits die neue Version.");
}

TEST_F(PatchRunTest, EachFailureGivesItsMessageAndExitCodeAndLeavesTheTarget) {
    struct Case {
        const char* what;
        void (*prepare)(PatchRunTest&);
        int exitCode;
        bool withPath;
    };
    // The cases follow the order of the run's checks. Those with withPath name the target in front
    // of the message; a failed apply and a wrong rebuilt checksum show the message alone.
    const Case cases[] = {
        {"target missing", [](PatchRunTest& t) { ::unlink(t.Target().c_str()); }, 2, true},
        {"no old checksum", [](PatchRunTest& t) { t.script_.oldCrc = 0; }, 3, true},
        {"neither old nor new", [](PatchRunTest& t) { t.script_.oldCrc = 12345; }, 4, true},
        {"read-only target", [](PatchRunTest& t) { chmod(t.Target().c_str(), 0444); }, 5, true},
        {"delta cannot be applied", [](PatchRunTest& t) { t.deltaZip_ = ZipOf("x.pch", "FAIL"); }, 8, false},
        {"rebuilt has the wrong checksum", [](PatchRunTest& t) { t.script_.newCrc ^= 1; }, 9, false},
        {"replacing fails", [](PatchRunTest& t) { t.services_.replaceTarget = &FailingReplace; }, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once; calling it again here, with TearDown at the
        // end, gives each case a target and script that the previous one has not changed.
        SetUp();
        c.prepare(*this);
        // For the missing target this holds ReadFile's text for a missing file, so the comparison
        // below also shows that the run did not create one.
        const std::string before = ReadFile(Target());
        EXPECT_EQ(Run(), c.exitCode);
        EXPECT_EQ(ReadFile(Target()), before);
        // The exit code is also the index of the message: code 8 shows text 8.
        const std::string text = StandardTexts()[static_cast<std::size_t>(c.exitCode)];
        ExpectOneBox("Patch-Error!", c.withPath ? Target() + "\n" + text : text);
        TearDown();
    }
}

TEST_F(PatchRunTest, WorkFilesStayForInspectionAfterAFailedApplyOrCheck) {
    deltaZip_ = ZipOf("x.pch", "FAIL");
    EXPECT_EQ(Run(), 8);
    // When applying fails, the backup of the old file remains, while the script and the extracted
    // delta are removed.
    EXPECT_EQ(ReadFile(Work() + "tool.bin~"), kOld);  // the backup
    EXPECT_FALSE(platform::Exists(Work() + "patch.ini"));
    EXPECT_FALSE(platform::Exists(Work() + "patch.tmp"));

    // Back to the default delta, which applies properly, so this run gets as far as the checksum
    // of the rebuilt file.
    deltaZip_.clear();
    script_.newCrc ^= 1;
    EXPECT_EQ(Run(), 9);
    // The first run left its backup in SetupTemp0. A folder that is not empty is not used again,
    // so this run worked in SetupTemp1.
    EXPECT_EQ(ReadFile(Work(1) + "tool.bin"), kNew);  // the rebuilt file, in the next free folder
    EXPECT_FALSE(platform::Exists(Work(1) + "tool.bin~"));
}

TEST_F(PatchRunTest, AFailedReplaceRemovesTheRebuiltFileAndSuppressesSuccess) {
    services_.replaceTarget = &FailingReplace;
    EXPECT_EQ(Run(), 10);
    // Unlike a failed apply or check, a failed replacement leaves nothing behind: the rebuilt file
    // and the backup go along with the folder.
    EXPECT_FALSE(platform::Exists(Work()));
}

TEST_F(PatchRunTest, ABrokenDeltaArchiveShowsTheExtractionErrorThenMessage6) {
    std::string zip = ZipOf("x.pch", "DELTA" + kNew);
    zip[14] ^= 0x55;  // the stored CRC-32 no longer matches
    deltaZip_ = zip;
    EXPECT_EQ(Run(), 6);
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes_.boxes()[0].text, "Patch Error: Entpacken\n");
    EXPECT_EQ(boxes_.boxes()[1].caption, "Patch-Error!");
    EXPECT_EQ(boxes_.boxes()[1].text, "Entpacken schlug fehl.");
    EXPECT_EQ(ReadFile(Target()), kOld);
}

TEST_F(PatchRunTest, AFileNameWithASubfolderCannotBeBackedUp) {
    ASSERT_EQ(platform::CreateFolder(install_ + "sub"), platform::kOk);
    WriteFile(install_ + "sub/tool.bin", kOld);
    script_.filename = "sub\\tool.bin";  // as written on Windows
    // The target is found through this name, so the run gets past exit code 2. The backup uses the
    // same name inside the working folder, where no folder sub exists.
    EXPECT_EQ(Run(), 7);
    ExpectOneBox("Patch-Error!", "Es lie\u00df sich kein Backup erstellen.");
}

TEST_F(PatchRunTest, ShortOrEmptyTextsAreSilentButStillSetTheExitCode) {
    script_.messages[1] = "";
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(boxes_.boxes().empty());

    script_.messages[0] = "x";
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());

    script_.oldCrc = 1;
    script_.newCrc = 2;
    script_.messages[4] = std::string(300, 'z');  // shown cut at 259
    EXPECT_EQ(Run(), 4);
    ExpectOneBox("Patch-Error!", Target() + "\n" + std::string(259, 'z'));
}

TEST_F(PatchRunTest, AChecksumAboveTheSignedRangeMatches) {
    // Find content whose CRC-32 has the top bit set, as "%lu" writes it above 2147483647.
    std::string old = kOld;
    while (Crc(old) < 0x80000000u) old += 'x';
    WriteFile(Target(), old);
    // A reader limited to signed 32-bit numbers would give 2147483647 at most. The target would
    // then match neither checksum, and the run would end with 4 instead of 1.
    script_.oldCrc = Crc(old);
    EXPECT_EQ(Run(), 1);
}

TEST_F(PatchRunTest, QuietShowsNoBoxAtAll) {
    std::string zip = ZipOf("x.pch", "DELTA" + kNew);
    zip[14] ^= 0x55;
    deltaZip_ = zip;
    EXPECT_EQ(Run({"-quiet"}), 6);
    EXPECT_TRUE(boxes_.boxes().empty());
    deltaZip_.clear();
    EXPECT_EQ(Run({"-quiet"}), 1);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(ReadFile(Target()), kNew);
}

TEST_F(PatchRunTest, AnEmptyInstallDirEndsSilentlyWithExitCode0) {
    script_.installdir = "";
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(ReadFile(Target()), kOld);
    EXPECT_FALSE(platform::Exists(Work()));
}

TEST_F(PatchRunTest, TheFolderComesFromEachPathType) {
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::LocalMachine, "Software\\Tool", "Path", install_),
              platform::kOk);
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::CurrentUser, "", "Dir", install_), platform::kOk);
    struct Case {
        std::int32_t type;
        std::string fixpath, reg;
        std::vector<std::string> args;
        int exitCode;
        std::string boxPath;  // of message 2
    };
    // The install folder without its trailing separator, as a user would type it; the run adds the
    // missing one.
    const std::string base = install_.substr(0, install_.size() - 1);
    const std::string missing = Path("nowhere") + "/tool.bin";
    // Type 0 takes the folder from fixpath, type 1 from the registry value named by reg, and types
    // 2 and 3 from the -path argument; type 9 yields no folder. Root names and the switch are
    // matched without case, but the path after -path keeps its case. A -path at the end of the
    // arguments gives the folder name TRUE. Where no folder is found, the message shows an empty
    // path.
    const Case cases[] = {
        {0, "<INSTALLDIR>", "", {}, 1, ""},
        {0, "//" + base.substr(1) + "\\\\", "", {}, 1, ""},  // runs of separators collapse
        {0, "", "", {}, 2, ""},
        {1, "", "hkey_local_machine\\Software\\Tool\\Path", {}, 1, ""},
        {1, "", "HKEY_CURRENT_USER\\Dir", {}, 1, ""},
        {1, "", "HKEY_PERFORMANCE_DATA\\Software\\Tool\\Path", {}, 2, ""},
        {1, "", "HKEY_LOCAL_MACHINE", {}, 2, ""},
        {1, "", "HKEY_LOCAL_MACHINE\\Software\\Tool\\Missing", {}, 2, ""},
        {2, "", "", {"-path", base}, 1, ""},
        {2, "", "", {"-PATH", base, "-other"}, 1, ""},
        {2, "", "", {}, 2, ""},
        {2, "", "", {"-path"}, 2, "TRUE/tool.bin"},
        {2, "", "", {"-path", Path("nowhere")}, 2, missing},
        {2, "", "", {"-path", Path("INSTALL")}, 2, Path("INSTALL") + "/tool.bin"},  // case is kept
        {3, "", "", {"-quiet", "-path", base}, 1, ""},
        {3, "", "", {"-quiet"}, 2, ""},
        {9, "<INSTALLDIR>", "", {}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.fixpath + c.reg + (c.args.empty() ? "" : " " + c.args[0]));
        SetUp();
        // SetUp has set install_ and the configuration folder anew, so the values are written
        // again to point at this case's folder.
        ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::LocalMachine, "Software\\Tool", "Path",
                                              install_),
                  platform::kOk);
        ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::CurrentUser, "", "Dir", install_),
                  platform::kOk);
        script_.type = c.type;
        script_.fixpath = c.fixpath;
        script_.reg = c.reg;
        EXPECT_EQ(Run(c.args), c.exitCode);
        if (c.exitCode == 1) {
            EXPECT_EQ(ReadFile(Target()), kNew);
        }
        // Cases with -quiet are left out because they show no box, so there is no text to compare.
        if (c.exitCode == 2 && std::find(c.args.begin(), c.args.end(), "-quiet") == c.args.end()) {
            ExpectOneBox("Patch-Error!", c.boxPath + "\nDatei nicht gefunden.");
        }
        TearDown();
    }
}

TEST_F(PatchRunTest, PlaceholdersStandForTheScriptsAndTheSystemsFolders) {
    // <TEMPDIR> is the working folder, where patch.ini lies during the run.
    script_.fixpath = "<TEMPDIR>";
    script_.filename = "patch.ini";
    script_.oldCrc = 0;
    EXPECT_EQ(Run(), 3);
    ExpectOneBox("Patch-Error!", Work() + "patch.ini\nFalsche Checksumme.");

    boxes_.ClearBoxes();
    script_.fixpath = "<WINDOWS>\\<SYSTEM>";
    script_.filename = "nothing-here";
    EXPECT_EQ(Run(), 2);
    ExpectOneBox("Patch-Error!", "/etc/usr/lib/nothing-here\nDatei nicht gefunden.");

    boxes_.ClearBoxes();
    script_.installdir = "/opt\\<TEMPDIR>";  // inserted text is searched by later placeholders
    script_.fixpath = "<INSTALLDIR>x";
    EXPECT_EQ(Run(), 2);
    ExpectOneBox("Patch-Error!", "/opt" + Work() + "x/nothing-here\nDatei nicht gefunden.");
}

TEST_F(PatchRunTest, TheWorkingFolderIsTheFirstFreePrivateName) {
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(platform::CreateFolder(Work(n)), platform::kOk);
        WriteFile(Work(n) + "left-over", "x");
    }
    ASSERT_EQ(platform::CreateFolder(Work(5)), platform::kOk);  // empty: removed and used again
    ASSERT_EQ(symlink(install_.c_str(), (temp_ + "SetupTemp6").c_str()), 0);
    script_.fixpath = "<TEMPDIR>";
    script_.filename = "patch.ini";
    script_.oldCrc = 0;
    EXPECT_EQ(Run(), 3);
    ExpectOneBox("Patch-Error!", Work(5) + "patch.ini\nFalsche Checksumme.");

    // A link where the next name would be is skipped, and what it points at stays untouched.
    boxes_.ClearBoxes();
    ASSERT_EQ(platform::CreateFolder(Work(5)), platform::kOk);
    WriteFile(Work(5) + "left-over", "x");
    EXPECT_EQ(Run(), 3);
    ExpectOneBox("Patch-Error!", Work(7) + "patch.ini\nFalsche Checksumme.");
    EXPECT_FALSE(platform::Exists(install_ + "patch.ini"));

    // The folder is the user's alone while the run uses it.
    script_.fixpath = "<INSTALLDIR>";
    script_.filename = "tool.bin";
    script_.oldCrc = Crc(kOld);
    deltaZip_ = ZipOf("x.pch", "FAIL");
    EXPECT_EQ(Run(), 8);
    struct stat st {};
    ASSERT_EQ(stat(Work(7).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PatchRunTest, WithAllTwoHundredNamesTakenTheRunEndsSilently) {
    for (int n = 0; n < 200; ++n) {
        ASSERT_EQ(platform::CreateFolder(Work(n)), platform::kOk);
        WriteFile(Work(n) + "x", "x");
    }
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(ReadFile(Target()), kOld);
}

// A file that is no patch program ends silently; one whose script cannot be read ends as
// damaged (outcome 6, there is no script to take a text from). Neither leaves its folder.
TEST_F(PatchRunTest, AProgramWithoutTrailerEndsSilentlyAndOneWithABadScriptArchiveAsDamaged) {
    const std::string program = Path("Setup.exe");
    WriteFile(program, std::string(5000, 'M'));
    patcher::PatchRunSettings settings;
    settings.ownPath = program;
    settings.tempFolder = temp_;
    settings.services = services_;
    EXPECT_EQ(patcher::PatchRun(settings).Run(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_FALSE(platform::Exists(Work()));

    // Offset 0 fails the extraction without a box.
    package::PackageTrailer t;
    const auto trailer = package::EncodePackageTrailer(t);
    WriteFile(program, std::string(100, 'M') + std::string(trailer.begin(), trailer.end()));
    EXPECT_EQ(patcher::PatchRun(settings).Run(), 6);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_FALSE(platform::Exists(Work()));

    // An offset at bytes that are no archive: the reader's box and the failure box.
    t.scriptOffset = 10;
    const auto bad = package::EncodePackageTrailer(t);
    WriteFile(program, std::string(100, 'M') + std::string(bad.begin(), bad.end()));
    EXPECT_EQ(patcher::PatchRun(settings).Run(), 6);
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Setup");
    EXPECT_EQ(boxes_.boxes()[0].text, "Packmodus unbekannt!");
    EXPECT_EQ(boxes_.boxes()[0].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(boxes_.boxes()[1].caption, "Error!");
    EXPECT_EQ(boxes_.boxes()[1].text, "Patch Error: Entpacken\n");
    EXPECT_FALSE(platform::Exists(Work()));
}

TEST_F(PatchRunTest, AScriptTooLargeForTheScriptReaderIsADamagedProgram) {
    // Read as a profile it would hold nothing, and the run would end as if there were nothing to do.
    const std::string script = package::ComposePatchScript(script_);
    scriptZip_ = ZipOf("t2.tmp", script + std::string((16u << 20) + 1 - script.size(), ';'));
    EXPECT_EQ(Run(), 6);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes_.boxes()[0].text, "Patch Error: Entpacken\n");
    EXPECT_EQ(ReadFile(Target()), kOld);

    // Exactly as large as the reader takes is still a script.
    boxes_.ClearBoxes();
    scriptZip_ = ZipOf("t2.tmp", script + "\r\n;" + std::string((16u << 20) - script.size() - 3, ';'));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadFile(Target()), kNew);
}

// A run that stops while it replaces the installed file leaves its note and the checked
// new content in its working folder; the next run of the patch finishes the write before
// anything else, then finds the file new, and nothing of either run is left.
TEST_F(PatchRunTest, ARunStoppedWhileReplacingIsFinishedByTheNextRun) {
    // Half the new content written over the old, which is shorter.
    const std::string mixed = kNew.substr(0, kNew.size() / 2) + kOld.substr(std::min(kOld.size(), kNew.size() / 2));
    struct Case {
        const char* what;
        ReplaceStop stop;
        std::string left;  // what the installed file holds after the stop
    };
    const Case cases[] = {
        {"killed before the first byte", ReplaceStop::KilledBefore, kOld},
        {"killed half way", ReplaceStop::KilledHalfWay, mixed},
        {"killed after the last byte", ReplaceStop::KilledAfter, kNew},
        {"failed half way", ReplaceStop::FailsHalfWay, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        gReplaceStop = c.stop;
        services_.replaceTarget = &StoppingReplace;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(Run({"-quiet"}));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.stop == ReplaceStop::FailsHalfWay) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10);
        } else {
            EXPECT_TRUE(WIFSIGNALED(status));
        }
        EXPECT_TRUE(ReadFile(Target()) == c.left);
        EXPECT_TRUE(platform::Exists(Work() + "replace.ini"));

        services_.replaceTarget = &patcher::ReplaceFileContent;
        EXPECT_EQ(Run(), 0);
        ExpectOneBox("Patch-Information", Target() + "\nist bereits die neue Version.");
        EXPECT_TRUE(ReadFile(Target()) == kNew);
        std::vector<platform::DirEntry> left;
        ASSERT_EQ(platform::ListFolder(temp_, &left), platform::kOk);
        EXPECT_TRUE(left.empty()) << left.front().name;
        TearDown();
    }
}

// The note speaks for one patch of one file and for a run that has ended: a run of
// another patch, or one while the noting run still goes on, leaves it alone.
TEST_F(PatchRunTest, AnotherPatchsNoteAndARunningRunsNoteAreLeftAlone) {
    gReplaceStop = ReplaceStop::FailsHalfWay;
    services_.replaceTarget = &StoppingReplace;
    EXPECT_EQ(Run({"-quiet"}), 10);
    services_.replaceTarget = &patcher::ReplaceFileContent;
    script_.newCrc ^= 1;  // another new version
    EXPECT_EQ(Run({"-quiet"}), 4);
    EXPECT_TRUE(platform::Exists(Work() + "replace.ini"));
    EXPECT_TRUE(ReadFile(Work() + "tool.bin") == kNew);

    script_.newCrc ^= 1;
    WriteFile(Work() + "patch.ini", "as the running run holds it");
    platform::File held;
    qztest::HoldingChild running([&] {
        return held.Open(Work() + "patch.ini", platform::File::Mode::Read) == platform::kOk &&
               held.HoldExclusively(Work() + "patch.ini") == platform::kOk;
    });
    ASSERT_TRUE(running.Held());
    EXPECT_EQ(Run({"-quiet"}), 4);  // the file as that run left it so far
    EXPECT_TRUE(platform::Exists(Work() + "replace.ini"));
    running.Release();
    EXPECT_EQ(Run({"-quiet"}), 0);  // ended now: its write is finished
    EXPECT_TRUE(ReadFile(Target()) == kNew);
}

// A killed run's working folder holds full-size copies; the next run takes it back
// unless that run still goes on.
TEST_F(PatchRunTest, AKilledRunsWorkingFolderIsTakenBackAndARunningOnesIsNot) {
    services_.applyDelta = &KilledApply;
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) _exit(Run({"-quiet"}));
    ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
    ASSERT_TRUE(platform::Exists(Work() + "tool.bin~"));
    ASSERT_TRUE(platform::Exists(Work() + "tool.bin"));
    WriteFile(Work() + "replace.tmp", "[replace]\r\ntarget=");  // as a kill leaves a note half written
    services_.applyDelta = &FakeApply;

    // A run that is still going: its script file is held.
    ASSERT_EQ(platform::CreatePrivateFolder(Work(1)), platform::kOk);
    WriteFile(Work(1) + "patch.ini", "[main]\r\nfilename=tool.bin\r\n");
    WriteFile(Work(1) + "tool.bin~", "backup");
    platform::File held;
    qztest::HoldingChild running([&] {
        return held.Open(Work(1) + "patch.ini", platform::File::Mode::Read) == platform::kOk &&
               held.HoldExclusively(Work(1) + "patch.ini") == platform::kOk;
    });
    EXPECT_TRUE(running.Held());

    script_.fixpath = "<TEMPDIR>";  // shows which folder the run took
    script_.filename = "patch.ini";
    script_.oldCrc = 0;
    EXPECT_EQ(Run(), 3);
    ExpectOneBox("Patch-Error!", Work() + "patch.ini\nFalsche Checksumme.");
    EXPECT_FALSE(platform::Exists(Work()));
    EXPECT_TRUE(platform::Exists(Work(1) + "tool.bin~"));
}

TEST_F(PatchRunTest, AFileTheUserMayWriteIsUpdatedWhereTheFolderRefusesASwap) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare other users' files and folders";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t owner;
    };
    // In the first case the user cannot create a file beside the target. In the second he can, but
    // the sticky bit lets only the owner of the file or folder, or root, rename over or delete it.
    // The target itself is writable for everyone in both cases, so its content can still be
    // changed in place.
    const Case cases[] = {
        {"a folder the user cannot write", 0755, 0},
        {"another user's file in a sticky folder", 01777, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The user's own: the test folder (where the program is written) and the temporary folder.
        ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(temp_.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(install_.c_str(), c.folderMode), 0);
        ASSERT_EQ(chown(Target().c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(Target().c_str(), 0666), 0);
        // Giving up root cannot be taken back, so a child process does it and the test itself
        // stays able to prepare the next case.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The user id goes last, because changing the groups still needs root. 99 is not an
            // exit code of the run, so a failure here cannot pass for a result.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
            // _exit ends the child without running the test framework's exit handlers a second
            // time. Boxes recorded in the child are lost with it, which is why only the exit code
            // and the files are checked.
            _exit(Run());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(ReadFile(Target()) == kNew);
        struct stat st {};
        ASSERT_EQ(stat(Target().c_str(), &st), 0);
        // The content was written into the existing file, so the owner stays; a new file would
        // belong to the user who ran the patch.
        EXPECT_EQ(st.st_uid, c.owner);
        std::vector<platform::DirEntry> left;
        ASSERT_EQ(platform::ListFolder(install_, &left), platform::kOk);
        EXPECT_EQ(left.size(), 1u);
        TearDown();
    }
}

TEST_F(PatchRunTest, ExtractionTruncatesAnExistingOutputFile) {
    const std::string program = Path("Setup.exe");
    WriteFile(program, std::string(64, 'M') + ZipOf("t2.tmp", "short"));
    WriteFile(Path("patch.ini"), std::string(10000, 'S'));
    patcher::ExtractRequest request;
    request.ownPath = program;
    request.directory = dir_ + "/";
    request.outputName = "/elsewhere/patch.ini";  // only the name counts
    request.offset = 64;
    EXPECT_EQ(patcher::ExtractMember(request), patcher::ExtractResult::kOk);
    EXPECT_EQ(ReadFile(Path("patch.ini")), "short");

    request.directory = Path("missing-folder");
    EXPECT_EQ(patcher::ExtractMember(request), patcher::ExtractResult::kOutputNotCreated);
    EXPECT_NE(platform::LastError(), platform::kOk) << "the system's code of the failed create";
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Patch Zieldatei l\u00e4sst sich nicht \u00f6ffen");
}

TEST_F(PatchRunTest, AReplaceThatFailsHalfWayLeavesTheOldFileIntact) {
    const std::string big(1 << 20, 'N');
    WriteFile(Path("rebuilt"), big);
    // A child process whose files may not grow beyond 64 KiB: the copy fails in the middle.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the limit raises this signal, which would kill the child. When it is ignored,
        // the write fails with an error instead, and that error path is what is wanted here.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child can report only through its exit status: 0 for a replacement that worked, 1
        // for one that failed.
        _exit(patcher::ReplaceFileContent(Target(), Path("rebuilt")) == platform::kOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(Target()), kOld);
    std::vector<platform::DirEntry> left;
    ASSERT_EQ(platform::ListFolder(install_, &left), platform::kOk);
    EXPECT_EQ(left.size(), 1u);  // the half-written replacement is gone

    // The same call without the limit succeeds, which shows that the failure above came from the
    // limit and not from the files.
    EXPECT_EQ(patcher::ReplaceFileContent(Target(), Path("rebuilt")), platform::kOk);
    EXPECT_EQ(ReadFile(Target()), big);
    // The rebuilt file is copied, not moved, so it is still there for the caller to remove.
    EXPECT_EQ(ReadFile(Path("rebuilt")), big);
}

TEST_F(PatchRunTest, ASwapThatFailsAfterTheTargetHasGoneLeavesTheNewContentInItsPlace) {
    // The target still there: it keeps the old content and the replacement goes.
    WriteFile(Path("replacement"), kNew);
    // With the target still in place the swap counts as failed, and the error passed in comes back
    // unchanged.
    EXPECT_EQ(platform::SettleFailedSwap(Target(), Path("replacement"), platform::kErrSharingViolation),
              platform::kErrSharingViolation);
    EXPECT_EQ(ReadFile(Target()), kOld);
    EXPECT_FALSE(platform::Exists(Path("replacement")));

    // The target gone with the failed swap: the new content is all there is, so it must not be deleted.
    WriteFile(Path("replacement"), kNew);
    ::unlink(Target().c_str());
    // The error turns into success because the replacement has taken the target's name, which is
    // the state the swap was meant to reach.
    EXPECT_EQ(platform::SettleFailedSwap(Target(), Path("replacement"), platform::kErrAccessDenied), platform::kOk);
    EXPECT_EQ(ReadFile(Target()), kNew);
}

}  // namespace
