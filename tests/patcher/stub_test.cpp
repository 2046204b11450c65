// The Linux patch program end to end: qzpatch + archives + trailer, run as the end user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builder/pipeline/lzma_pack.h"
#include "delta/delta.h"
#include "platform/registry.h"
#include "test_files.h"

namespace {

using namespace qztest;

// Builds complete patch programs and runs them as child processes, judging them by exit code,
// printed boxes and the bytes of the installed file. SetUp makes an old and a new file from
// repeatable pseudo-random bytes, a delta between them and a matching script. A test then changes
// the script, archives or target, calls Build to pack the current state into a program, and starts
// it with Run or on a pseudo-terminal. Changes to the script after Build have no effect on that
// program. Temporary files and the registry store are redirected into the test's folder for the
// child.
std::string Binary(std::size_t size, std::uint32_t seed) {
    std::string b(size, '\0');
    for (char& c : b) {
        // The same seed gives the same bytes on each run, with the 32-bit overflow as part of the
        // sequence. The top byte is taken because the low bits of such a generator repeat quickly.
        // Seed 1 becomes 1015568748, whose top byte is 60, the first byte of the content.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return b;
}

// An exit code of -1 means that the program did not end by itself, for example because a signal
// killed it. After a run on a terminal the text holds all terminal output, not just stderr.
struct Result {
    int exitCode = -1;
    std::string stderrText;
};

class StubTest : public TestFolder {
public:
    void SetUp() override {
        TestFolder::SetUp();
        stub_ = std::string(QZ_DIST_DIR) + "/qzpatch";
        ASSERT_TRUE(platform::Exists(stub_)) << stub_;
        temp_ = MakeFolder("temp");
        install_ = MakeFolder("install");
        config_ = Path("config");
        oldContent_ = Binary(300000, 1);
        // Replaces 30000 bytes in the middle by 33 others: 120000 + 33 + 150000 gives 270033
        // bytes. The delta thus has to cope with an insertion, a removal and a shifted tail.
        newContent_ = oldContent_.substr(0, 120000) + "inserted bytes of the new version" + oldContent_.substr(150000);
        WriteFile(Path("old.bin"), oldContent_);
        WriteFile(Path("new.bin"), newContent_);
        ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old.bin"), Path("new.bin"), Path("tool.pch")),
                  0);
        WriteFile(install_ + "tool.bin", oldContent_);
        // Tests alter this script before they call Build. Its checksums come from the two contents
        // above, so by default it fits the installed file and the delta.
        script_ = FixedPathScript(install_, "tool.bin", oldContent_, newContent_);
    }

    std::string Target() const { return install_ + "tool.bin"; }

    // Setup.exe from the stub, the script archive and the delta archive.
    std::string Build(const std::string& deltaZip = std::string(), const std::string& scriptZip = std::string()) {
        // An empty argument stands for the normal archive, made from script_ and tool.pch as they
        // are now. The program has a fixed name, so a second Build replaces the first one.
        const std::string program = Path("Setup.exe");
        WriteFile(program, AssemblePatchProgram(ReadFile(stub_),
                                                scriptZip.empty() ? ZipOf("t2.tmp", package::ComposePatchScript(script_))
                                                                  : scriptZip,
                                                deltaZip.empty() ? ZipOf("tool.pch", ReadFile(Path("tool.pch")))
                                                                 : deltaZip));
        chmod(program.c_str(), 0755);
        return program;
    }

    // Called in the child after the fork, so the test process keeps its own environment.
    void ChildEnvironment() const {
        setenv("TMPDIR", temp_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }

    // Runs a program with stdin from /dev/null and stderr captured.
    Result Run(const std::string& program, const std::vector<std::string>& args = {}) {
        const std::string errPath = Path("stderr.txt");
        const pid_t child = fork();
        if (child == 0) {
            ChildEnvironment();
            alarm(60);  // a program that hangs ends here instead of the test run
            const int in = open("/dev/null", O_RDONLY);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(err, 2);
            // execv takes pointers to non-const characters and needs a null pointer at the end.
            // The strings belong to program and args, which outlive the call.
            std::vector<char*> argv {const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if the exec failed. No test expects 127, so this cannot pass for a
            // result of the patch program.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Result r;
        // A child killed by the alarm did not exit normally and is reported as -1.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.stderrText = ReadFile(errPath);
        return r;
    }

    // Runs a program on a terminal, answering each folder prompt with the next of answers
    // (an exhausted list closes the terminal's input). Returns the exit code and all output.
    Result RunOnTerminal(const std::string& program, std::vector<std::string> answers) {
        int master = -1;
        // The child gets the terminal as standard input, output and error, so it can prompt as it
        // would for a user.
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        if (child == 0) {
            ChildEnvironment();
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Result r;
        // next is the answer to send, seen the place from which the search for the next prompt
        // starts.
        std::size_t next = 0, seen = 0;
        for (;;) {
            pollfd p {master, POLLIN, 0};
            // Gives up after 20 seconds without output. Normally the loop ends at the read below,
            // which fails on Linux once the child has closed the terminal.
            if (poll(&p, 1, 20000) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            r.stderrText.append(buffer, static_cast<std::size_t>(n));
            // Answer every prompt that has appeared since the last answer.
            for (std::size_t at; (at = r.stderrText.find("leere Eingabe bricht ab): ", seen)) != std::string::npos;) {
                // Moves past the start of this prompt so that it is answered once. The search runs
                // over all output so far, so a prompt split between two reads is still found.
                seen = at + 1;
                if (next < answers.size()) {
                    const std::string line = answers[next++] + "\n";
                    (void)!write(master, line.data(), line.size());
                } else {
                    const char eof = 4;  // Ctrl-D at the start of a line: end of input
                    (void)!write(master, &eof, 1);
                }
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(master);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    // n picks the standard text and is the same number as the exit code that goes with it: 1 for
    // updated, 0 for already new, and higher ones for failures.
    std::string Box(const std::string& caption, const std::string& path, int n) const {
        return caption + ": " + path + "\n" + StandardTexts()[static_cast<std::size_t>(n)] + "\n";
    }

    // temp_ and install_ end with a separator and file names are appended directly. dir_ and
    // config_ have none, which is why tests write dir_ + "/".
    std::string stub_, temp_, install_, config_, oldContent_, newContent_;
    package::PatchScriptValues script_;
};

TEST_F(StubTest, UpdatesTheInstalledFileAndThenFindsItNew) {
    const std::string program = Build();
    Result r = Run(program);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stderrText, Box("Patch-Information", Target(), 1));
    EXPECT_TRUE(ReadFile(Target()) == newContent_);
    std::vector<platform::DirEntry> left;
    ASSERT_EQ(platform::ListFolder(temp_, &left), platform::kOk);
    EXPECT_TRUE(left.empty());  // the working folder is gone

    // The same program runs again on the file it has just updated. It must recognise the new
    // checksum and stop with 0 instead of applying the delta twice.
    r = Run(program);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stderrText, Box("Patch-Information", Target(), 0));
}

TEST_F(StubTest, TakesArchivesWrittenByInfoZip) {
    WriteFile(Path("t2.tmp"), package::ComposePatchScript(script_));
    // The script as a plain file member, the delta streamed through a pipe (sizes in a data descriptor).
    const std::string cmd = "cd '" + dir_ + "' && zip -q -9 script.zip t2.tmp && zip -q -9 - tool.pch | cat > delta.zip";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string deltaZip = ReadFile(Path("delta.zip"));
    // Byte 6 holds the low half of the flags in a ZIP local header, and bit 3 announces a data
    // descriptor. Without this check the test could pass without covering streamed sizes.
    ASSERT_TRUE(deltaZip[6] & 0x08) << "expected a data descriptor";
    const Result r = Run(Build(deltaZip, ReadFile(Path("script.zip"))));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(ReadFile(Target()) == newContent_);
}

TEST_F(StubTest, EveryReachableFailureShowsItsTextAndLeavesTheFile) {
    // prepare is a plain function pointer, so the lambdas capture nothing and get the fixture as
    // an argument. exitCode also selects the expected text, and withPath says whether the box
    // names the target.
    struct Case {
        const char* what;
        void (*prepare)(StubTest&);
        int exitCode;
        bool withPath;
        std::string extraBoxes;
    };
    const Case cases[] = {
        {"missing target", [](StubTest& t) { ::unlink(t.Target().c_str()); }, 2, true, ""},
        {"no old checksum", [](StubTest& t) { t.script_.oldCrc = 0; }, 3, true, ""},
        {"other version", [](StubTest& t) { WriteFile(t.Target(), "something else"); }, 4, true, ""},
        {"read-only", [](StubTest& t) { chmod(t.Target().c_str(), 0444); }, 5, true, ""},
        {"delta from another old file",
         [](StubTest& t) {
             // Target and script still fit each other, so the checks before patching pass and only
             // the delta itself, made from other bytes, can fail.
             WriteFile(t.Path("other.bin"), Binary(300000, 2));
             ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, t.Path("other.bin"), t.Path("new.bin"),
                                          t.Path("tool.pch")),
                       0);
         },
         8, false, ""},
        {"wrong new checksum", [](StubTest& t) { t.script_.newCrc += 1; }, 9, false, ""},
        {"file name with a subfolder, which the working folder lacks",
         [](StubTest& t) {
             // The target exists below install, so it is found and accepted. The run fails later,
             // when the same subfolder is needed in the working folder.
             ASSERT_EQ(platform::CreateFolder(t.install_ + "sub"), platform::kOk);
             WriteFile(t.install_ + "sub/tool.bin", t.oldContent_);
             t.script_.filename = "sub\\tool.bin";
         },
         7, false, ""},
        {"every name for the replacement beside the target taken by leftovers",
         [](StubTest& t) {
             // The links point to nothing, yet each occupies its name. With 0 to 99 taken, no
             // replacement can be created beside the target.
             for (int n = 0; n < 100; ++n)
                 ASSERT_EQ(symlink("gone", (t.install_ + ".tool.bin.qzpatch" + std::to_string(n)).c_str()), 0);
         },
         10, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets up the fixture once per test, so each case renews it by hand.
        // Otherwise a changed script or target would leak into the next case.
        TearDown();
        SetUp();
        c.prepare(*this);
        // Read after prepare, because the file must stay as the case left it, which is not always
        // the old content.
        const std::string before = ReadFile(Target());
        const Result r = Run(Build());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.stderrText, c.withPath ? Box("Patch-Error!", Target(), c.exitCode)
                                           : "Patch-Error!: " + StandardTexts()[static_cast<std::size_t>(c.exitCode)] + "\n");
        EXPECT_TRUE(ReadFile(Target()) == before);
    }
}

TEST_F(StubTest, ATargetThatIsNoRegularFileIsTheWrongFileAndNeverHangsTheRun) {
    struct Case {
        const char* what;
        std::string folder, name;
    };
    const Case cases[] = {
        {"a pipe nobody writes to", install_, "tool.bin"},
        {"an endless device", "/dev/", "zero"},
        {"an endless random device", "/dev/", "urandom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ::unlink(Target().c_str());
        // Opening a pipe for reading normally blocks until a writer comes, and the devices never
        // reach an end. The program must notice the file type before it reads.
        ASSERT_EQ(mkfifo(Target().c_str(), 0644), 0);
        script_.fixpath = c.folder;
        script_.filename = c.name;
        const Result r = Run(Build());
        EXPECT_EQ(r.exitCode, 4);
        EXPECT_EQ(r.stderrText, Box("Patch-Error!", c.folder + c.name, 4));
    }
    // The checksum itself fails on such things and on a folder, instead of reading 0 bytes or forever.
    std::uint32_t crc = 1;
    EXPECT_NE(delta::FileChecksum(install_, nullptr, &crc), platform::kOk);
    EXPECT_EQ(crc, 0u);
    EXPECT_NE(delta::FileChecksum(Target(), nullptr, &crc), platform::kOk);
}

TEST_F(StubTest, ABrokenDeltaArchiveShowsBothBoxes) {
    std::string zip = ZipOf("tool.pch", ReadFile(Path("tool.pch")));
    // One flipped bit is enough: the data stay intact, but their checksum no longer matches the
    // header.
    zip[14] ^= 0x01;  // stored CRC-32
    const Result r = Run(Build(zip));
    EXPECT_EQ(r.exitCode, 6);
    // The extraction reports first with its own caption, then the patch program adds its text for
    // code 6.
    EXPECT_EQ(r.stderrText, "Error!: Patch Error: Entpacken\n\nPatch-Error!: Entpacken schlug fehl.\n");
    EXPECT_TRUE(ReadFile(Target()) == oldContent_);
}

// The builder's XZ delta archive of a file, as bytes.
std::string XzZipOf(const std::string& file) {
    // The archive writer needs a progress bar to report to. This one ignores what it is told.
    struct : delta::ProgressBar {
        void SetRange(std::int32_t, std::int32_t) override {}
        void SetPosition(std::int32_t) override {}
    } bar;
    const qztest::ScratchFolder scratch;
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    EXPECT_TRUE(pipeline::WriteXzArchive(scratch / "delta.zip", file, bar));
    return ReadFile(scratch / "delta.zip");
}

TEST_F(StubTest, AnXzDeltaArchiveUpdatesTheInstalledFile) {
    const Result r = Run(Build(XzZipOf(Path("tool.pch"))));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stderrText, Box("Patch-Information", Target(), 1));
    EXPECT_TRUE(ReadFile(Target()) == newContent_);
}

// Cut, flipped, with a wrong CRC-32 or wrong sizes: the extraction's failure, never a crash or a hang.
TEST_F(StubTest, ADamagedXzDeltaArchiveFailsTheExtractionAndLeavesTheFile) {
    const std::string good = XzZipOf(Path("tool.pch"));
    const std::size_t data = 30 + 8;  // after the local header and "tool.pch"
    std::size_t packed = 0;  // the compressed size in the local header
    // The size is stored with its lowest byte first, so the loop goes from offset 21 down to 18.
    // The bytes 10 27 00 00 (hex) give 0x2710, or 10000. The cast keeps bytes from 0x80 up from
    // being sign-extended.
    for (std::size_t i = 4; i-- > 0;) packed = packed << 8 | static_cast<unsigned char>(good[18 + i]);
    // Applies one change to a fresh copy, so the damages do not add up.
    auto with = [&good](auto change) {
        std::string zip = good;
        change(zip);
        return zip;
    };
    // An empty boxes text means that the extraction must fail. Otherwise it is the warning the
    // output must start with, and the update must succeed. Offsets from data + packed count back
    // from the end of the XZ stream, whose footer takes the last 12 bytes.
    const struct {
        const char* what;
        std::string zip;
        const char* boxes;
    } cases[] = {
        {"cut in the data", good.substr(0, data + packed / 2), ""},
        {"cut before the footer", good.substr(0, data + packed - 6), ""},
        {"flipped byte in the block", with([&](std::string& z) { z[data + packed / 2] ^= 0x21; }), ""},
        {"flipped byte in the index", with([&](std::string& z) { z[data + packed - 16] ^= 0x01; }), ""},
        {"wrong crc", with([](std::string& z) { z[14] ^= 0x01; }), ""},
        {"size too small", with([](std::string& z) { z[22] = static_cast<char>(z[22] - 1); }),
         "Setup: invalid compressed data--length error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the old file, so that no case depends on whether an earlier one updated it.
        WriteFile(Target(), oldContent_);
        const Result r = Run(Build(c.zip));
        if (*c.boxes) {
            // A wrong size alone warns and the run goes on (the CRC-32 holds).
            EXPECT_EQ(r.exitCode, 1);
            // Only the beginning is compared, because other output may follow the warning.
            EXPECT_EQ(r.stderrText.substr(0, std::string(c.boxes).size()), c.boxes);
            continue;
        }
        EXPECT_EQ(r.exitCode, 6);
        EXPECT_EQ(r.stderrText, "Error!: Patch Error: Entpacken\n\nPatch-Error!: Entpacken schlug fehl.\n");
        EXPECT_TRUE(ReadFile(Target()) == oldContent_);
    }
}

TEST_F(StubTest, QuietReportsByExitCodeAlone) {
    // The installed file no longer matches the expected old checksum, so it looks like another
    // version, which gives code 4.
    script_.oldCrc += 1;
    Result r = Run(Build(), {"-quiet"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.stderrText, "");
    script_.oldCrc -= 1;
    // Built again because the first program still carries the altered checksum.
    r = Run(Build(), {"-quiet"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stderrText, "");
}

TEST_F(StubTest, FindsTheFolderInTheRegistryStoreAndOnTheCommandLine) {
    // This process writes the store itself, so it needs the same setting that the child gets
    // later. Otherwise the two would use different stores.
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ASSERT_EQ(platform::WriteRegistryText(platform::RegistryRoot::LocalMachine, "Software\\Tool", "Path", install_),
              platform::kOk);
    script_.type = package::kPathRegistry;
    // One text holds root, key and value name: the root in lower case, then Software\Tool, and
    // Path as the last part.
    script_.reg = "hkey_local_machine\\Software\\Tool\\Path";
    EXPECT_EQ(Run(Build()).exitCode, 1);

    // The run before has updated the file. Without the old content the next one would end with 0
    // instead of 1.
    WriteFile(Target(), oldContent_);
    script_.type = package::kPathCommandLine;
    Result r = Run(Build(), {"-path", install_});
    EXPECT_EQ(r.exitCode, 1);
    // Without a folder after it, -path takes the value TRUE, so the program looks for
    // TRUE/tool.bin and reports it as missing.
    r = Run(Build(), {"-path"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.stderrText, Box("Patch-Error!", "TRUE/tool.bin", 2));

    // A script written on Windows: backslashes and doubled separators.
    WriteFile(Target(), oldContent_);
    script_.type = package::kPathFixed;
    script_.installdir = dir_ + "/";
    // The placeholder stands for installdir, which already ends with a slash, and two backslashes
    // follow. All three separators must collapse for the path to reach the install folder.
    script_.fixpath = "<INSTALLDIR>\\\\install";
    EXPECT_EQ(Run(Build()).exitCode, 1);
    EXPECT_TRUE(ReadFile(Target()) == newContent_);
}

TEST_F(StubTest, TheUsersChoiceIsAskedAgainAfterAWrongFolder) {
    script_.type = package::kPathUserChoice;
    // The first folder exists but holds no tool.bin, so the program reports that and asks again.
    // The second answer is the right one.
    Result r = RunOnTerminal(Build(), {dir_ + "/", install_});
    EXPECT_EQ(r.exitCode, 2);  // the wrong choice was reported, so no success message
    // The terminal turns each line feed into a carriage return and line feed, so the expected text
    // differs from what Run captures.
    EXPECT_NE(r.stderrText.find("Patch-Error!: " + dir_ + "/tool.bin\r\nDatei nicht gefunden."), std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("(zuletzt " + dir_ + "/"), std::string::npos);  // the browser starts where it was
    EXPECT_EQ(r.stderrText.find("Patch-Information"), std::string::npos);
    EXPECT_TRUE(ReadFile(Target()) == newContent_);

    // With no answers the first prompt gets an end of input, which counts as cancelling: code 0
    // and no box.
    r = RunOnTerminal(Build(), {});  // cancelled at once
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stderrText.find("Patch-"), std::string::npos);
}

TEST_F(StubTest, WorkingFolderRulesHoldForTheProgram) {
    // The first three folder names are taken and hold a file that must survive the run.
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(platform::CreateFolder(temp_ + "SetupTemp" + std::to_string(n)), platform::kOk);
        WriteFile(temp_ + "SetupTemp" + std::to_string(n) + "/keep", "x");
    }
    // The next name is a link to the install folder. A program that accepted it would unpack its
    // files there, and patch.ini would show up beside the target.
    ASSERT_EQ(symlink(install_.c_str(), (temp_ + "SetupTemp3").c_str()), 0);
    EXPECT_EQ(Run(Build()).exitCode, 1);
    // The name after the link must not exist once the run has ended.
    EXPECT_FALSE(platform::Exists(temp_ + "SetupTemp4"));
    EXPECT_FALSE(platform::Exists(install_ + "patch.ini"));
    EXPECT_EQ(ReadFile(temp_ + "SetupTemp0/keep"), "x");
}

// Patch programs a deployment tool starts side by side share the temporary folder: each
// must work in a folder of its own and update its own file.
TEST_F(StubTest, PatchProgramsStartedTogetherEachUpdateTheirOwnFile) {
    constexpr int kPrograms = 12;
    const std::string stub = ReadFile(stub_);
    const std::string deltaZip = ZipOf("tool.pch", ReadFile(Path("tool.pch")));
    std::vector<std::string> programs, targets;
    for (int i = 0; i < kPrograms; ++i) {
        const std::string folder = MakeFolder("install" + std::to_string(i));
        WriteFile(folder + "tool.bin", oldContent_);
        targets.push_back(folder + "tool.bin");
        programs.push_back(Path("Setup" + std::to_string(i) + ".exe"));
        WriteFile(programs.back(),
                  AssemblePatchProgram(stub, ZipOf("t2.tmp", package::ComposePatchScript(FixedPathScript(
                                                                  folder, "tool.bin", oldContent_, newContent_))),
                                       deltaZip));
        chmod(programs.back().c_str(), 0755);
    }
    // Whether programs collide over a folder name depends on timing, so the start is repeated in
    // five rounds.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (const std::string& target : targets) WriteFile(target, oldContent_);
        std::vector<pid_t> children;
        // All programs are started before the first is waited for, so that their runs can overlap.
        for (const std::string& program : programs) {
            const pid_t child = fork();
            if (child == 0) {
                ChildEnvironment();
                alarm(60);
                // Opened for reading and writing because the same descriptor serves as both input
                // and error output.
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0), dup2(null, 2);
                execl(program.c_str(), program.c_str(), "-quiet", static_cast<char*>(nullptr));
                _exit(127);
            }
            children.push_back(child);
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            waitpid(children[i], &status, 0);
            // Code 1 means that this program did the update itself. Together with the content
            // check it shows that none used or removed the files of another.
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << programs[i];
            EXPECT_TRUE(ReadFile(targets[i]) == newContent_) << targets[i];
        }
    }
}

TEST_F(StubTest, TheBareStubIsNoPatchProgramAndEndsSilently) {
    const Result r = Run(stub_);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stderrText, "");
    std::vector<platform::DirEntry> left;
    ASSERT_EQ(platform::ListFolder(temp_, &left), platform::kOk);
    EXPECT_TRUE(left.empty()) << left.front().name;  // no working folder stays behind
}

// A patch program cut anywhere behind the patcher image (a copy or a build that ended
// half-way) is damaged: it says so and ends with outcome 6, never as "already new", and
// leaves neither the target changed nor a working folder behind.
TEST_F(StubTest, AProgramCutBeforeItsTrailerEndsAsDamaged) {
    const std::string whole = ReadFile(Build());
    const std::size_t image = ReadFile(stub_).size();
    for (const std::size_t length : {image + 1, image + 100, whole.size() / 2 + image / 2, whole.size() - 13,
                                     whole.size() - 1}) {
        SCOPED_TRACE(length);
        const std::string program = Path("Cut.exe");
        WriteFile(program, whole.substr(0, length));
        chmod(program.c_str(), 0755);
        for (const bool quiet : {false, true}) {
            const Result r = quiet ? Run(program, {"-quiet"}) : Run(program);
            EXPECT_EQ(r.exitCode, 6);
            EXPECT_EQ(r.stderrText, quiet ? "" : "Error!: Patch Error: Entpacken\n\n");
        }
        EXPECT_TRUE(ReadFile(Target()) == oldContent_);
        std::vector<platform::DirEntry> left;
        ASSERT_EQ(platform::ListFolder(temp_, &left), platform::kOk);
        EXPECT_TRUE(left.empty()) << left.front().name;
    }
}

}  // namespace
