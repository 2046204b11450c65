// The user's folders after the XDG rules, the write test as another user sees it, and making folder chains.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/user_folders.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserFolders, AnAbsoluteXdgVariableWinsAndOtherwiseTheHomeFolderHasTheDefaults) {
    const struct {
        const char* xdgData;
        const char* xdgConfig;
        const char* home;
        std::string data, settings;
    } cases[] = {
        {"/srv/d", "/srv/c", "/home/u", "/srv/d/qzpatch", "/srv/c/qzpatch"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/qzpatch", "/home/u/.config/qzpatch"},
        // A relative value is to be ignored, as the base directory rules say.
        {"rel/data", "", "/home/u", "/home/u/.local/share/qzpatch", "/home/u/.config/qzpatch"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, "/srv/c", "", "", "/srv/c/qzpatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdgData ? c.xdgData : "-") + " " + (c.xdgConfig ? c.xdgConfig : "-") + " " +
                     (c.home ? c.home : "-"));
        ScopedVariable data("XDG_DATA_HOME", c.xdgData), config("XDG_CONFIG_HOME", c.xdgConfig),
            home("HOME", c.home);
        EXPECT_EQ(platform::UserDataFolder(), c.data);
        EXPECT_EQ(platform::UserSettingsFolder(), c.settings);
    }
}

class WriteTest : public qztest::TestFolder {};

// Whether an ordinary user (uid 65534 when the tests run as root, else the test's own user
// after taking the write bits away) may create files in folder; answered in a child process.
bool OrdinaryUserCanCreateIn(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::_exit(platform::CanCreateFilesIn(folder) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not become another user";
    return WEXITSTATUS(status) == 0;
}

TEST_F(WriteTest, AFolderTheUserMayNotWriteAnswersNoAndLeavesNothingBehind) {
    const std::string shut = Path("shut"), open = Path("open");
    ASSERT_EQ(platform::CreateFolder(shut), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(open), platform::kOk);
    // Root owns both: 0555 keeps everyone else out (and the test's own user when it is no root).
    ASSERT_EQ(::chmod(shut.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_FALSE(OrdinaryUserCanCreateIn(shut));
    EXPECT_TRUE(OrdinaryUserCanCreateIn(open));
    EXPECT_TRUE(platform::CanCreateFilesIn(open));
    EXPECT_FALSE(platform::CanCreateFilesIn(Path("missing")));
    EXPECT_TRUE(qztest::SortedNames(open).empty()) << "the probe file stayed";
    ASSERT_EQ(::chmod(shut.c_str(), 0755), 0);
}

TEST_F(WriteTest, CreateFoldersMakesTheWholeChainAndAcceptsWhatStands) {
    const std::string deep = Path("a/b/c/");
    EXPECT_TRUE(platform::CreateFolders(deep));
    EXPECT_TRUE(platform::IsFolder(Path("a/b/c")));
    EXPECT_TRUE(platform::CreateFolders(Path("a/b")));
    qztest::WriteFile(Path("file"), "x");
    EXPECT_FALSE(platform::CreateFolders(Path("file/sub")));
    EXPECT_FALSE(platform::CreateFolders(""));
}

}  // namespace
