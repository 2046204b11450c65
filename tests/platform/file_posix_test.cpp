// Replacing files on posix as users meet them: other owners, closed folders, links,
// extended attributes and ACLs; locks; things that are not regular files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>  // setgroups
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/fileops.h"
#include "tests/support/commands.h"  // HoldingChild
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

// Serves as user id and as group id alike: AsNobody changes to both, and tests hand files to it
// with chown.
constexpr uid_t kNobody = 65534;

// Adds to the shared test folder what these tests look at directly: modes, inodes and owners from
// stat, and the number of names in the folder, which shows whether a replacement left its working
// file behind.
class PosixFiles : public qztest::TestFolder {
protected:
    // Under /tmp itself and open to all, so that an unprivileged child can reach it.
    PosixFiles() : TestFolder("/tmp/") {}
    // Others may list and enter the folder but not create names in it. Tests that need another
    // arrangement change its mode or owner after this.
    void SetUp() override {
        TestFolder::SetUp();
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }
    // The mode given to open is cut by the umask and ignored for a file that already exists, so
    // chmod sets it exactly: under umask 022 a wanted 0666 would otherwise become 0644 and nobody
    // could not write. A failed ASSERT leaves only this helper; the calling test goes on.
    static void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    static std::string Read(const std::string& path) { return qztest::ReadFile(path); }
    // Follows links, so for a link it describes the file behind it; tests that mean the link
    // itself call lstat. A failed stat is reported, but the caller still gets a structure to read.
    static struct stat Stat(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st;
    }
    static std::size_t Entries(const std::string& folder) {
        std::vector<DirEntry> entries;
        EXPECT_EQ(ListFolder(folder, &entries), kOk);
        return entries.size();
    }
};

// Puts text in place of target through the one replace operation.
ErrorCode Replace(const std::string& target, const std::string& text) {
    ReplacementFile replacement;
    // The first error ends the chain and is what the caller gets. Commit runs only after a
    // complete write, so on an earlier error the replacement is dropped uncommitted when it goes
    // out of scope.
    ErrorCode e = replacement.Begin(target);
    if (e == kOk) e = replacement.Content().Write(text.data(), text.size());
    return e == kOk ? replacement.Commit() : e;
}

// Runs body in a child process as the unprivileged user nobody; its result is the exit code.
int AsNobody(const std::function<int()>& body) {
    // No exit code can be -1, so a run without root cannot pass for a result of body.
    if (geteuid() != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: dropping groups and changing the group id need root's rights, which
        // setuid gives up for good. With setuid first the other two would fail. 99 tells a failed
        // change of user from the results 0 and 1 of the bodies.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
        // _exit ends the child without running the exit handlers or flushing the stream buffers it
        // inherited from the test program. Only the exit code reaches the parent, so a body must
        // return its verdict; a failed EXPECT inside it would not count in the parent.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 98 stands for a child that did not exit by itself, for example one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(PosixFiles, TheNewContentIsTheOwnersAloneUntilTheSwapThenTakesTheTargetsMode) {
    Write(Path("tool"), "old", 0644);
    ReplacementFile replacement;
    ASSERT_EQ(replacement.Begin(Path("tool")), kOk);
    // The target is readable by all, yet the unfinished content must not be: 0600 is checked
    // before the first byte is written.
    EXPECT_EQ(Stat(replacement.ContentPath()).st_mode & 07777, 0600u);
    ASSERT_EQ(replacement.Content().Write("new", 3), kOk);
    ASSERT_EQ(replacement.Commit(), kOk);
    EXPECT_EQ(Read(Path("tool")), "new");
    EXPECT_EQ(Stat(Path("tool")).st_mode & 07777, 0644u);
    EXPECT_EQ(Entries(dir_), 1u);

    // A file that does not exist yet is made with the usual mode.
    const mode_t mask = umask(022);
    // With the umask fixed at 022, the usual 0666 for new files gives 0644 whatever umask the test
    // run started with. The old umask is put back before anything is checked.
    EXPECT_EQ(Replace(Path("fresh"), "x"), kOk);
    umask(mask);
    EXPECT_EQ(Stat(Path("fresh")).st_mode & 07777, 0644u);
}

TEST_F(PosixFiles, AWriterThatMakesTheFileAnewByItsPathStillGetsItSwappedInWithTheTargetsMode) {
    Write(Path("out"), "old", 0640);
    ReplacementFile replacement;
    ASSERT_EQ(replacement.Begin(Path("out")), kOk);
    // As a job that deletes its output first and then creates it.
    ASSERT_EQ(unlink(replacement.ContentPath().c_str()), 0);
    // The new file is another inode than the one Begin opened, so Commit has to swap in whatever
    // now bears the path. Its mode 0644 differs from the target's 0640 on purpose, to show below
    // which of the two wins.
    Write(replacement.ContentPath(), "made anew", 0644);
    ASSERT_EQ(replacement.Commit(), kOk);
    EXPECT_EQ(Read(Path("out")), "made anew");
    EXPECT_EQ(Stat(Path("out")).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir_), 1u);
}

TEST_F(PosixFiles, AnAbandonedReplacementLeavesTheTargetAndNothingBeside) {
    Write(Path("tool"), "old");
    {
        // The block ends without Commit, so the destructor has to remove the half-written content.
        ReplacementFile replacement;
        ASSERT_EQ(replacement.Begin(Path("tool")), kOk);
        ASSERT_EQ(replacement.Content().Write("half", 4), kOk);
    }
    EXPECT_EQ(Read(Path("tool")), "old");
    EXPECT_EQ(Entries(dir_), 1u);
}

TEST_F(PosixFiles, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare another user's folder";
    Write(Path("tool"), "old", 0666);  // root's file in root's folder, writable by all
    // A swap would put another inode under the name; the same number afterwards proves that the
    // existing file was written. The folder's mode 0755 gives nobody no right to create or rename
    // in it.
    const ino_t inode = Stat(Path("tool")).st_ino;
    EXPECT_EQ(AsNobody([&] { return Replace(Path("tool"), "new content") == kOk ? 0 : 1; }), 0);
    EXPECT_EQ(Read(Path("tool")), "new content");
    EXPECT_EQ(Stat(Path("tool")).st_ino, inode);
    EXPECT_EQ(Entries(dir_), 1u);
    // Nothing is left in the temporary folder either.
    EXPECT_FALSE(Exists(TempFolder() + ".tool.qzpatch0"));
}

TEST_F(PosixFiles, AnotherUsersFileInAStickyFolderIsWrittenInPlaceAndKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare another user's file";
    // In a sticky folder everybody may create names, but only the owner of the file or of the
    // folder, or root, may rename over or remove one. So nobody could make a file beside the
    // target but not swap it in, while mode 0666 still allows writing to it.
    ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
    // Eleven bytes are replaced by three, so the size of 3 checked below shows that writing in
    // place also cuts off the old tail.
    Write(Path("tool"), "old old old", 0666);
    ASSERT_EQ(chown(Path("tool").c_str(), 1234, 1234), 0);
    EXPECT_EQ(AsNobody([&] { return Replace(Path("tool"), "new") == kOk ? 0 : 1; }), 0);
    EXPECT_EQ(Read(Path("tool")), "new");
    const struct stat st = Stat(Path("tool"));
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1234u);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(Entries(dir_), 1u);
}

TEST_F(PosixFiles, AnOwnFileWhoseGroupAUserCannotGiveIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare the file";
    // nobody's own folder and file, but the file's group is root's.
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    Write(Path("tool"), "old", 0640);
    // A file made by nobody cannot be given to group 0, as AsNobody has dropped root's groups. A
    // swap would therefore change who has the group's read right in 0640; writing in place keeps
    // owner, group and mode.
    ASSERT_EQ(chown(Path("tool").c_str(), kNobody, 0), 0);
    EXPECT_EQ(AsNobody([&] { return Replace(Path("tool"), "new") == kOk ? 0 : 1; }), 0);
    EXPECT_EQ(Read(Path("tool")), "new");
    const struct stat st = Stat(Path("tool"));
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PosixFiles, AFileWithOtherHardLinksIsWrittenInPlaceSoEveryNameSeesTheNewContent) {
    Write(Path("tool"), "old");
    // Both names lead to one inode. A swap would give only "tool" a new one and leave "other-name"
    // with the old content.
    ASSERT_EQ(link(Path("tool").c_str(), Path("other-name").c_str()), 0);
    EXPECT_EQ(Replace(Path("tool"), "new"), kOk);
    EXPECT_EQ(Read(Path("tool")), "new");
    EXPECT_EQ(Read(Path("other-name")), "new");
    EXPECT_EQ(Entries(dir_), 2u);
}

// An access ACL in the kernel's format: version 2, then (tag, permissions, id) entries.
std::string AccessAcl(std::uint32_t extraUser) {
    std::string acl;
    // Low byte first, and put32 writes its low half first, so the text comes out little-endian on
    // any machine. The whole is 4 bytes of version and five entries of 8 bytes, 44 in all.
    auto put16 = [&](std::uint16_t v) { acl += static_cast<char>(v & 0xFF), acl += static_cast<char>(v >> 8); };
    auto put32 = [&](std::uint32_t v) { put16(static_cast<std::uint16_t>(v)), put16(static_cast<std::uint16_t>(v >> 16)); };
    put32(2);
    // The id field of entries that name no particular user or group.
    const std::uint32_t undefined = 0xFFFFFFFFu;
    put16(0x01), put16(6), put32(undefined);  // owner rw-
    put16(0x02), put16(4), put32(extraUser);  // that user r--
    put16(0x04), put16(4), put32(undefined);  // group r--
    // With an access ACL, the group digit of the file's mode shows this mask. Owner 6, mask 4 and
    // others 0 thus read as 0640, the mode the test gives its file and expects again after the
    // swap.
    put16(0x10), put16(4), put32(undefined);  // mask r--
    put16(0x20), put16(0), put32(undefined);  // others ---
    return acl;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

TEST_F(PosixFiles, ASwapKeepsExtendedAttributesAndTheAccessAcl) {
    Write(Path("tool"), "old", 0640);
    if (setxattr(Path("tool").c_str(), "user.origin", "vendor", 6, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    // The id needs no account on the system, since the ACL stores the bare number.
    const std::string acl = AccessAcl(1234);
    ASSERT_EQ(setxattr(Path("tool").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    // Taken before the replacement, because only a real swap puts the attributes at risk: written
    // in place, the file would keep them without any copying.
    const ino_t inode = Stat(Path("tool")).st_ino;
    EXPECT_EQ(Replace(Path("tool"), "new"), kOk);
    EXPECT_EQ(Read(Path("tool")), "new");
    EXPECT_NE(Stat(Path("tool")).st_ino, inode);  // swapped, not written in place
    EXPECT_EQ(Attribute(Path("tool"), "user.origin"), "vendor");
    EXPECT_EQ(Attribute(Path("tool"), "system.posix_acl_access"), acl);
    EXPECT_EQ(Stat(Path("tool")).st_mode & 07777, 0640u);
}

TEST_F(PosixFiles, ALinkStaysALinkAndTheFileItLeadsToIsReplaced) {
    Write(Path("real"), "old");
    // The link's text is relative and is resolved from the folder the link is in, not from the
    // current folder of the test.
    ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
    EXPECT_EQ(Replace(Path("link"), "new"), kOk);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(Path("real")), "new");
}

TEST(PosixFileReads, AFileWithoutASizeIsReadToItsEnd) {
    // The system names no size for the files of /proc.
    std::string stat;
    ASSERT_EQ(ReadWholeFile("/proc/self/stat", std::uint64_t{1} << 20, &stat), kOk);
    EXPECT_EQ(stat.substr(0, std::to_string(getpid()).size() + 1), std::to_string(getpid()) + " ");
    EXPECT_EQ(stat.back(), '\n');
}

TEST_F(PosixFiles, OpeningRefusesAnythingButARegularFileWithoutBlocking) {
    Write(Path("file"), "x");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);  // no writer: a blocking open would hang
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("file", Path("link").c_str()), 0);
    struct Case {
        std::string path;
        ErrorCode expected;
    };
    const Case cases[] = {
        {Path("file"), kOk},
        {Path("link"), kOk},
        {Path("folder"), kErrAccessDenied},
        {Path("fifo"), kErrInvalidFunction},
        {"/dev/zero", kErrInvalidFunction},
        {"/dev/urandom", kErrInvalidFunction},
    };
    for (const Case& c : cases) {
        // The refusal must not depend on the mode: a folder is refused even for reading, and the
        // create mode neither replaces nor opens what already has the name.
        for (File::Mode mode : {File::Mode::Read, File::Mode::Write, File::Mode::ReadWriteCreate}) {
            SCOPED_TRACE(c.path + " mode " + std::to_string(static_cast<int>(mode)));
            File f;
            EXPECT_EQ(f.Open(c.path, mode), c.expected);
            EXPECT_EQ(f.IsOpen(), c.expected == kOk);
        }
    }
    std::uint64_t size = 0;
    EXPECT_FALSE(FileSize(Path("fifo"), &size));
    // Nor is such a thing replaced by a file.
    EXPECT_EQ(Replace(Path("fifo"), "x"), kErrInvalidFunction);
    EXPECT_EQ(Replace(Path("folder"), "x"), kErrAccessDenied);
    struct stat st {};
    // The refused Replace must also have left the pipe under its name, not merely returned an
    // error.
    ASSERT_EQ(lstat(Path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A regular file opened this way blocks again as usual: reading returns its bytes.
    EXPECT_EQ(Read(Path("link")), "x");
}

TEST_F(PosixFiles, AFileLockedByAnotherProgramIsNotExclusivelyWritable) {
    Write(Path("tool"), "old");
    EXPECT_TRUE(IsExclusivelyWritable(Path("tool")));
    struct Lock {
        const char* what;
        bool (*take)(int fd);
    };
    const Lock locks[] = {
        {"flock exclusive", [](int fd) { return flock(fd, LOCK_EX) == 0; }},
        {"flock shared", [](int fd) { return flock(fd, LOCK_SH) == 0; }},
        {"lockf", [](int fd) { return lockf(fd, F_LOCK, 0) == 0; }},
        {"fcntl read lock on one byte", [](int fd) {
             struct flock l {};
             l.l_type = F_RDLCK;
             l.l_whence = SEEK_SET;
             l.l_start = 1;
             l.l_len = 1;
             return fcntl(fd, F_SETLK, &l) == 0;
         }},
    };
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.what);
        qztest::HoldingChild holder([&] {
            const int fd = open(Path("tool").c_str(), O_RDWR);
            return fd >= 0 && lock.take(fd);
        });
        EXPECT_TRUE(holder.Held());
        EXPECT_FALSE(IsExclusivelyWritable(Path("tool")));
        holder.Release();
        EXPECT_TRUE(IsExclusivelyWritable(Path("tool")));  // the probe leaves no lock of its own
    }
}

// Another file system than the test folder's, or empty when there is none to write.
std::string OtherFileSystem(const std::string& than) {
    struct stat here {}, there {};
    if (stat(than.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev ||
        access("/dev/shm", W_OK) != 0)
        return std::string();
    return "/dev/shm/";
}

// A kill in the middle of the copy (the file-size limit ends the process as a signal
// would): the final name never holds a cut file, and the next move reclaims the piece.
TEST_F(PosixFiles, AMoveToAnotherFileSystemKilledHalfWayLeavesNothingUnderTheFinalName) {
    const std::string other = OtherFileSystem(dir_);
    if (other.empty()) GTEST_SKIP() << "no second file system to move from";
    qztest::ScratchFolder source(other);
    const std::string from = source / "Setup.exe";
    const std::string big(2 << 20, 'P');
    Write(from, big, 0755);
    const std::string to = Path("Setup.exe");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit {256 << 10, 256 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        (void)MoveFileTo(from, to);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was to be ended by the file-size limit";
    EXPECT_FALSE(Exists(to));
    EXPECT_EQ(Read(from), big);

    EXPECT_EQ(MoveFileTo(from, to), kOk);
    EXPECT_EQ(Read(to), big);
    EXPECT_EQ(Stat(to).st_mode & 07777, 0755u);
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(Entries(dir_), 1u);  // the killed copy's piece went with the next move

    // An existing target is refused, as on one file system.
    Write(from, "again");
    EXPECT_EQ(MoveFileTo(from, to), kErrAlreadyExists);
    EXPECT_EQ(Read(to), big);
    EXPECT_EQ(Read(from), "again");
}

// A move whose source cannot be removed is no move: the new name goes again.
TEST_F(PosixFiles, AMoveThatCannotRemoveTheSourceFailsAndUndoesTheLink) {
    const std::string closed = MakeFolder("closed"), open = MakeFolder("open");
    Write(closed + "file", "content");
    const bool root = geteuid() == 0;
    if (root) {
        // The user's own file and target folder; the source folder is root's.
        ASSERT_EQ(chown((closed + "file").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(open.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    const auto body = [&] {
        const ErrorCode e = MoveFileTo(closed + "file", open + "file");
        if (e == kOk) return 1;
        if (Exists(open + "file")) return 2;
        return Read(closed + "file") == "content" ? 0 : 3;
    };
    EXPECT_EQ(root ? AsNobody(body) : body(), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
}

// Each writer holds its new file while it writes; a killed writer's file is held by
// nobody, and the next replacement of that file removes it. Only names of exactly the
// replacement's own pattern are touched.
TEST_F(PosixFiles, AKilledWritersLeftoverGoesWithTheNextReplacementAndARunningWritersStays) {
    Write(Path("tool"), "old");
    // A writer still running, holding the first name.
    ReplacementFile running;
    qztest::HoldingChild writer([&] { return running.Begin(Path("tool")) == kOk; });
    EXPECT_TRUE(writer.Held());
    EXPECT_TRUE(Exists(Path(".tool.qzpatch0")));
    // A writer killed after writing its content, under the next name.
    const std::string big(1 << 20, 'L');
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        ReplacementFile replacement;
        if (replacement.Begin(Path("tool")) == kOk) (void)replacement.Content().Write(big.data(), big.size());
        raise(SIGKILL);
        _exit(1);
    }
    EXPECT_EQ(waitpid(killed, nullptr, 0), killed);
    EXPECT_TRUE(Read(Path(".tool.qzpatch1")) == big);
    // Names of another pattern stay whatever they hold.
    Write(Path(".tool.qzpatchx"), "x");
    Write(Path(".other.qzpatch0"), "x");
    Write(Path("tool.qzpatch2"), "x");

    EXPECT_EQ(Replace(Path("tool"), "new"), kOk);
    EXPECT_EQ(Read(Path("tool")), "new");
    EXPECT_TRUE(Exists(Path(".tool.qzpatch0")));  // the running writer's
    EXPECT_FALSE(Exists(Path(".tool.qzpatch1")));
    for (const char* name : {".tool.qzpatchx", ".other.qzpatch0", "tool.qzpatch2"}) EXPECT_TRUE(Exists(Path(name)));
    // Once that writer has ended without finishing, its file goes with the next replacement too.
    writer.Release();
    EXPECT_EQ(Replace(Path("tool"), "newer"), kOk);
    EXPECT_FALSE(Exists(Path(".tool.qzpatch0")));
}

// Fixed texts, both with the separator at the end, so a file name can be appended directly.
TEST(PosixFolders, TheSystemFolderIsUsrLibOnEverySystem) {
    EXPECT_EQ(SystemFolder(), "/usr/lib/");
    EXPECT_EQ(WindowsFolder(), "/etc/");
}

// The settings folder every store and profile shares: an absolute XDG_CONFIG_HOME, else the home's .config.
TEST(PosixFolders, TheUsersConfigFolderFollowsXdgConfigHomeThenHome) {
    const auto put = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keptConfig = savedConfig ? savedConfig : "", keptHome = savedHome ? savedHome : "";
    const struct {
        const char* config;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/cfg", "/home/a", "/cfg/"},
        {"/cfg/", "/home/a", "/cfg/"},
        {"relativ", "/home/a", "/home/a/.config/"},  // only an absolute path counts
        {"", "/home/a/", "/home/a/.config/"},
        {nullptr, "/home/a", "/home/a/.config/"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        EXPECT_EQ(UserConfigFolder(), c.folder) << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    put("XDG_CONFIG_HOME", savedConfig ? keptConfig.c_str() : nullptr);
    put("HOME", savedHome ? keptHome.c_str() : nullptr);
}

}  // namespace
