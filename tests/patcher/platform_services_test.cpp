// The platform services the patcher relies on: INI profiles, the posix registry store, boxes, exclusive access.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "test_files.h"

namespace {

using namespace qztest;
using platform::RegistryRoot;

// Checks the platform layer against real files, environment variables, descriptors and child
// processes rather than mocks. The fixtures work on paths below the folder that TestFolder gives
// them. The registry tests first point the store into that folder, and the box tests swap standard
// input and error around a call, so what it prints can be compared as a string. The exclusive
// access test needs a strict order: a child must already be running or locking a file before the
// parent asks about it, and must be reaped before the parent asks again.
class Profiles : public TestFolder {};

TEST_F(Profiles, ReadsLikeThePrivateProfileFunctions) {
    // One file carries all the cases. [Other] comes first with its own key, so a reader that
    // ignores sections would return "wrong" for KEY. The blanks around the section name, key and
    // value must be dropped before names are compared.
    WriteFile(Path("a.ini"),
              "[Other]\r\nkey=wrong\r\n  [ Main ]  \r\n Key = \"quoted value\" \r\nplain=  a b  \r\n"
              "single='x'\r\nhalf=\"x\r\nempty=\r\nnum=-17\r\nbig=4294967297\r\njunk=12ab\r\n[main]\r\nlater=no\r\n");
    const std::string f = Path("a.ini");
    EXPECT_EQ(platform::ReadProfileString(f, "MAIN", "KEY", "d"), "quoted value");
    // Only the outer blanks go: "  a b  " becomes "a b" and keeps the inner one.
    EXPECT_EQ(platform::ReadProfileString(f, "main", "plain", "d"), "a b");
    EXPECT_EQ(platform::ReadProfileString(f, "main", "single", "d"), "x");
    // A quote without its partner is part of the value, so only a matching pair is stripped.
    EXPECT_EQ(platform::ReadProfileString(f, "main", "half", "d"), "\"x");
    EXPECT_EQ(platform::ReadProfileString(f, "main", "empty", "d"), "");
    EXPECT_EQ(platform::ReadProfileString(f, "main", "later", "d"), "d");  // only the first [main] counts
    EXPECT_EQ(platform::ReadProfileString(f, "main", "missing", "default"), "default");
    EXPECT_EQ(platform::ReadProfileString(f, "nosection", "key", "d"), "d");
    EXPECT_EQ(platform::ReadProfileString(Path("absent.ini"), "main", "key", "d"), "d");
    EXPECT_EQ(platform::ReadProfileString(f, "main", "plain", "", 3), "a ");  // a buffer of 3 holds 2
    EXPECT_EQ(platform::ReadProfileInt(f, "main", "num", 5), -17);
    EXPECT_EQ(platform::ReadProfileInt(f, "main", "big", 5), 1);  // 2^32 + 1 wraps
    EXPECT_EQ(platform::ReadProfileInt(f, "main", "junk", 5), 12);
    // An empty value counts as no number and gives the default 5, while "a b" on the next line is
    // a value without leading digits and gives 0.
    EXPECT_EQ(platform::ReadProfileInt(f, "main", "empty", 5), 5);
    EXPECT_EQ(platform::ReadProfileInt(f, "main", "plain", 5), 0);
}

TEST_F(Profiles, WritesKeysInPlaceAndAppendsNewOnes) {
    const std::string f = Path("w.ini");
    ASSERT_TRUE(platform::WriteProfileString(f, "main", "a", "1"));
    ASSERT_TRUE(platform::WriteProfileString(f, "main", "b", "2"));
    ASSERT_TRUE(platform::WriteProfileString(f, "other", "c", "3"));
    // Names match without regard to case. The key's line is replaced where it stands and takes the
    // new spelling "A", while the header keeps its first spelling "[main]".
    ASSERT_TRUE(platform::WriteProfileString(f, "MAIN", "A", "one"));
    // A new key goes to the end of its own section, so d=4 lands before [other] and not at the end
    // of the file.
    ASSERT_TRUE(platform::WriteProfileString(f, "main", "d", "4"));
    EXPECT_EQ(ReadFile(f), "[main]\r\nA=one\r\nb=2\r\nd=4\r\n[other]\r\nc=3\r\n");
    // A line break in a value would start a second line in the file, and a '=' in a key would move
    // the point where key and value are split. Both are refused, and the later comparison of the
    // whole file shows that they left nothing behind.
    EXPECT_FALSE(platform::WriteProfileString(f, "main", "x", "two\r\nlines"));
    EXPECT_FALSE(platform::WriteProfileString(f, "main", "x=y", "v"));
    ASSERT_TRUE(platform::DeleteProfileKey(f, "main", "b"));
    // Deleting a key that is not there succeeds, so callers need not look first.
    ASSERT_TRUE(platform::DeleteProfileKey(f, "main", "never"));
    EXPECT_EQ(ReadFile(f), "[main]\r\nA=one\r\nd=4\r\n[other]\r\nc=3\r\n");
    std::string raw;
    // Unlike ReadProfileString, this reports by its return value whether the key exists, so a
    // missing key cannot be confused with a default.
    ASSERT_TRUE(platform::FindProfileValue(f, "other", "C", &raw));
    EXPECT_EQ(raw, "3");
    EXPECT_FALSE(platform::FindProfileValue(f, "other", "b", &raw));
}

class RegistryStore : public TestFolder {
protected:
    // The base set-up comes first because Path is used right after it. The variable must be set
    // before the first registry call, or the store would be looked up in the user's own
    // configuration.
    void SetUp() override {
        TestFolder::SetUp();
        setenv("XDG_CONFIG_HOME", Path("cfg").c_str(), 1);
    }
};

TEST_F(RegistryStore, KeepsTextsExactlyAndLooksUpWithoutRegardToCase) {
    EXPECT_EQ(platform::RegistryStorePath(), Path("cfg") + "/qzpatch/registry");
    // Blanks at both ends, quotes, a backslash, line breaks, '=', brackets and a non-ASCII letter:
    // characters a line-based store could take for its own syntax or trim away.
    const std::string tricky = "  \"C:\\Pro gramme\\\"\nzweite Zeile\r = [x] \u00e4 ";
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Recent", tricky),
              platform::kOk);
    // An empty key and an empty name together address the unnamed value directly under the root.
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::LocalMachine, "", "", "default of the root"), platform::kOk);
    ASSERT_EQ(platform::WriteRegistryDword(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Left", 0x41u),
              platform::kOk);
    std::string text;
    // The lookup differs from the write in case and by a trailing backslash, and must still find
    // the same value.
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "software\\OLVENAR\\qzpatchstd\\", "recent", 519,
                                         &text),
              platform::kOk);
    EXPECT_EQ(text, tricky);
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::LocalMachine, "", "", 519, &text), platform::kOk);
    EXPECT_EQ(text, "default of the root");
    std::uint32_t dword = 0;
    ASSERT_EQ(platform::ReadRegistryDword(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Left", &dword),
              platform::kOk);
    EXPECT_EQ(dword, 0x41u);
    // The number 0x41 is kept as the bytes 41 00 00 00, so reading it as text stops after one
    // character.
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Left", 519, &text),
              platform::kOk);
    EXPECT_EQ(text, "A");  // the value's bytes, up to the first zero

    // The same name under another root is another value.
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::Users, "Software\\Olvenar\\QzPatchStd", "Recent", 519, &text),
              platform::kErrFileNotFound);
    // The text is longer than a buffer of 5 can hold. The call fails instead of returning a
    // shortened text.
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Recent", 5, &text),
              platform::kErrMoreData);
    ASSERT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Recent"),
              platform::kOk);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "Software\\Olvenar\\QzPatchStd", "Recent", 519, &text),
              platform::kErrFileNotFound);
}

// A store an editor saved as Unicode: every reading path reads it, and a write saves it
// whole in its own encoding again, never with 8-bit lines spliced into it.
TEST_F(RegistryStore, AStoreSavedAsUnicodeIsReadAndWrittenInItsOwnEncoding) {
    const std::string text = "[HKEY_CURRENT_USER\\Software\\Tool]\r\nDir=\"/opt/Gr\u00f6\u00dfe \u2192\"\r\nn=dword:0000002a\r\n";
    const struct {
        const char* what;
        std::string mark;
        bool bigEndian, utf16;
    } encodings[] = {
        {"UTF-16 LE", "\xFF\xFE", false, true},
        {"UTF-16 BE", "\xFE\xFF", true, true},
        {"UTF-8", "\xEF\xBB\xBF", false, false},
    };
    const std::string store = Path("cfg") + "/qzpatch/registry";
    ASSERT_EQ(platform::CreateFolder(Path("cfg")), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(Path("cfg") + "/qzpatch"), platform::kOk);
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.what);
        const auto encode = [&](const std::string& utf8) {
            return e.mark + (e.utf16 ? platform::Utf8ToUtf16(utf8, e.bigEndian) : utf8);
        };
        WriteFile(store, encode(text));
        std::string value;
        ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "Software\\Tool", "Dir", 519, &value),
                  platform::kOk);
        EXPECT_EQ(value, "/opt/Gr\u00f6\u00dfe \u2192");
        std::uint32_t n = 0;
        ASSERT_EQ(platform::ReadRegistryDword(RegistryRoot::CurrentUser, "Software\\Tool", "n", &n), platform::kOk);
        EXPECT_EQ(n, 42u);
        EXPECT_EQ(platform::ListRegistryStoreValues().size(), 2u);

        ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, "Software\\Tool", "Neu", "\u00e4"),
                  platform::kOk);
        ASSERT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, "Software\\Tool", "n"), platform::kOk);
        EXPECT_EQ(ReadFile(store),
                  encode("[HKEY_CURRENT_USER\\Software\\Tool]\r\nDir=\"/opt/Gr\u00f6\u00dfe \u2192\"\r\nNeu=\"\u00e4\"\r\n"));
        // The 8-bit reader still takes it as code page 1252 text.
        EXPECT_EQ(platform::ReadProfileString(store, "HKEY_CURRENT_USER\\Software\\Tool", "Neu", ""), "\xE4");
    }
}

TEST(RegistryRoots, NamesCompareWithoutRegardToCase) {
    platform::RegistryRoot root;
    ASSERT_TRUE(platform::RegistryRootFromName("hkey_local_machine", &root));
    EXPECT_EQ(root, RegistryRoot::LocalMachine);
    ASSERT_TRUE(platform::RegistryRootFromName("HKEY_CURRENT_CONFIG", &root));
    EXPECT_EQ(root, RegistryRoot::CurrentConfig);
    // The whole name has to match: a Windows root that is not supported here, a known name with
    // one letter too many, the short form and the empty name are all refused.
    for (const char* name : {"HKEY_PERFORMANCE_DATA", "HKEY_LOCAL_MACHINEX", "HKLM", ""})
        EXPECT_FALSE(platform::RegistryRootFromName(name, &root)) << name;
}

// Runs f with stderr going to a file and stdin from /dev/null; returns what reached stderr.
template <typename F>
std::string CaptureStderr(const std::string& file, F f) {
    // Text still buffered from before belongs to the old stderr, so it is flushed before the
    // switch.
    fflush(stderr);
    // These duplicates are the only way back to the original descriptors once 2 and 0 are
    // replaced. They are restored after f, so f must return normally.
    const int savedErr = dup(2), savedIn = dup(0);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = open("/dev/null", O_RDONLY);
    dup2(out, 2);
    dup2(none, 0);
    f();
    // Flushed again before the switch back, or buffered output of f would end up on the real
    // stderr and be missing from the file.
    fflush(stderr);
    dup2(savedErr, 2);
    dup2(savedIn, 0);
    close(out);
    close(none);
    close(savedErr);
    close(savedIn);
    return ReadFile(file);
}

class Boxes : public TestFolder {};

TEST_F(Boxes, GoToStderrAsCaptionAndTextAndQuestionsWithoutTerminalAreDeclined) {
    // Starts as an answer the test does not expect, so No can only come from the call.
    platform::BoxAnswer answer = platform::BoxAnswer::Ok;
    const std::string err = CaptureStderr(Path("err"), [&] {
        platform::BoxRequest box;
        box.caption = "Patch-Error!";
        box.text = "/opt/tool\nDatei nicht gefunden.";
        platform::ShowMessageBox(box);
        box.caption = "QzKoffer";
        box.text = "Nochmal?";
        box.buttons = platform::BoxButtons::YesNo;
        answer = platform::ShowMessageBox(box);
    });
    EXPECT_EQ(err, "Patch-Error!: /opt/tool\nDatei nicht gefunden.\nQzKoffer: Nochmal?\n");
    EXPECT_EQ(answer, platform::BoxAnswer::No);

    // Both variables start opposite to a successful pick or a refusal, so the checks show that the
    // call returned false and left the folder text alone.
    std::string chosen = "unchanged";
    bool picked = true;
    CaptureStderr(Path("err2"), [&] { picked = platform::BrowseForFolder("/", &chosen); });
    EXPECT_FALSE(picked);
    EXPECT_EQ(chosen, "unchanged");
}

TEST_F(Boxes, AHandlerTakesOverEveryBox) {
    struct Seen {
        std::string text;
    } seen;
    // The lambda captures nothing so that it converts to a plain function pointer. Its state
    // travels through the context pointer instead.
    platform::SetMessageBoxHandler(
        [](const platform::BoxRequest& r, void* c) {
            static_cast<Seen*>(c)->text = r.caption + "|" + r.text;
            return platform::BoxAnswer::Yes;
        },
        &seen);
    platform::BoxRequest box;
    box.caption = "c";
    box.text = "t";
    const std::string err = CaptureStderr(Path("err"), [&] { EXPECT_EQ(platform::ShowMessageBox(box), platform::BoxAnswer::Yes); });
    // The handler must be removed before seen goes out of scope, because it holds a pointer to it
    // and would also swallow the boxes of later tests.
    platform::SetMessageBoxHandler(nullptr, nullptr);
    EXPECT_EQ(seen.text, "c|t");
    EXPECT_EQ(err, "");
}

class ExclusiveAccess : public TestFolder {};

TEST_F(ExclusiveAccess, FailsForReadOnlyRunningAndLockedFiles) {
    WriteFile(Path("plain"), "x");
    EXPECT_TRUE(platform::IsExclusivelyWritable(Path("plain")));
    EXPECT_FALSE(platform::IsExclusivelyWritable(Path("absent")));

    WriteFile(Path("readonly"), "x");
    chmod(Path("readonly").c_str(), 0444);  // read-only even for root
    EXPECT_FALSE(platform::IsExclusivelyWritable(Path("readonly")));

    // A running program.
    ASSERT_EQ(platform::CopyFileTo("/bin/sleep", Path("sleeper"), false), platform::kOk);
    chmod(Path("sleeper").c_str(), 0755);
    const pid_t runner = fork();
    if (runner == 0) {
        execl(Path("sleeper").c_str(), "sleeper", "30", static_cast<char*>(nullptr));
        // _exit leaves the child without running the test program's exit handlers or flushing its
        // copied buffers.
        _exit(127);
    }
    // Wait until the child runs the program (opening it for writing earlier would stop the exec).
    const std::string exe = "/proc/" + std::to_string(runner) + "/exe";
    char link[4096];
    // Waits at most 500 times 10 ms, about 5 seconds. Until the exec, the link still names the
    // test program, so comparing the path tells the two states apart.
    for (int i = 0; i < 500; ++i) {
        const ssize_t n = readlink(exe.c_str(), link, sizeof link);
        if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == Path("sleeper")) break;
        usleep(10000);
    }
    EXPECT_FALSE(platform::IsExclusivelyWritable(Path("sleeper")));
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);

    // A file another process holds a write lock on.
    WriteFile(Path("locked"), "x");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The lock has to belong to another process, since POSIX record locks do not conflict within
    // one.
    const pid_t locker = fork();
    if (locker == 0) {
        const int fd = open(Path("locked").c_str(), O_RDWR);
        // Zeroed start and length with SEEK_SET cover the file from its first byte to its end,
        // however long it grows.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &lock);
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has written its byte, which it does only after the lock call. Without
    // this the check could run before the lock is there.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_FALSE(platform::IsExclusivelyWritable(Path("locked")));
    kill(locker, SIGKILL);
    // The lock disappears with its process, so the child is reaped before the file is expected to
    // be writable again.
    waitpid(locker, nullptr, 0);
    EXPECT_TRUE(platform::IsExclusivelyWritable(Path("locked")));
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
