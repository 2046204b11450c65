// The single-instance lock and the per-user socket that stands for the viewer's window messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "handover/help_viewer.h"
#include "platform/instance.h"

namespace {

// Runs the lock, the message server and the client calls of the single-instance code against a
// private runtime folder. SetUp points the XDG variables at a new temporary folder before any
// platform call, so a viewer running on the same desktop is neither found nor disturbed. The
// server answers only while something calls Poll, so the message test keeps a second thread doing
// that while the main thread asks.
class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char run[] = "/tmp/qzinstance-XXXXXX";
        ASSERT_NE(mkdtemp(run), nullptr);
        run_ = run;
        setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", run_.c_str(), 1);
    }
    void TearDown() override { std::system(("rm -rf '" + run_ + "'").c_str()); }
    std::string run_;
};

TEST_F(Instance, TheFirstHoldsTheLockAndLaterOnesSeeIt) {
    EXPECT_FALSE(platform::InstanceLockExists("TEST-LOCK"));
    // Starts with the opposite of the expected value, so the check below proves that the call
    // wrote it.
    bool existed = true;
    auto first = platform::CreateInstanceLock("TEST-LOCK", &existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(platform::InstanceLockExists("TEST-LOCK"));
    auto second = platform::CreateInstanceLock("TEST-LOCK", &existed);
    EXPECT_TRUE(existed);
    first.reset();
    second.reset();
    // The lock is gone once both handles are released.
    EXPECT_FALSE(platform::InstanceLockExists("TEST-LOCK"));
}

TEST_F(Instance, TheServerAnswersItsQuestionAndHandsMessagesOn) {
    const std::uint32_t question = platform::RegisteredMessage("HELP_ARE_YOU_ME");
    EXPECT_GE(question, 0xC000u);
    EXPECT_EQ(question, platform::RegisteredMessage("help_are_you_me"));  // registered names ignore case
    std::vector<std::uint32_t> received;
    auto server = platform::StartInstanceServer("TEST-LOCK", "HELP_ARE_YOU_ME", [&](std::uint32_t m, std::intptr_t, std::intptr_t) {
        received.push_back(m);
        return m == question ? static_cast<std::intptr_t>(question) : std::intptr_t{7};
    });
    ASSERT_TRUE(server);
    // A second server for the same name is refused while the first answers.
    EXPECT_FALSE(platform::StartInstanceServer("TEST-LOCK", "HELP_ARE_YOU_ME", [](std::uint32_t, std::intptr_t, std::intptr_t) {
        return std::intptr_t{0};
    }));
    bool stop = false;
    std::thread loop([&] {
        while (!stop) {
            server->Poll();
            usleep(5000);
        }
    });
    platform::InstanceWindow window;
    EXPECT_TRUE(platform::FindInstanceWindow("TEST-LOCK", "HELP_ARE_YOU_ME", 200, &window));
    // A question the program does not answer with its own number finds nobody.
    EXPECT_FALSE(platform::FindInstanceWindow("TEST-LOCK", "SOMEONE_ELSE", 200, &window));
    std::intptr_t answer = 0;
    EXPECT_TRUE(platform::SendInstanceMessage(window, handover::kShowRegistryTopic, 0, &answer));
    EXPECT_EQ(answer, 7);
    stop = true;
    loop.join();
    EXPECT_EQ(received.size(), 3u);
    // The socket lives in a folder only its owner may enter.
    struct stat st {};
    ASSERT_EQ(stat((run_ + "/qzpatch").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    server.reset();
    EXPECT_FALSE(platform::FindInstanceWindow("TEST-LOCK", "HELP_ARE_YOU_ME", 200, &window));
}

TEST_F(Instance, EachDesktopHasALockAndAServerOfItsOwn) {
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":71", 1);
    bool existed = true;
    auto first = platform::CreateInstanceLock("TEST-LOCK", &existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    auto server = platform::StartInstanceServer("TEST-LOCK", "HELP_ARE_YOU_ME", [](std::uint32_t m, std::intptr_t, std::intptr_t) {
        return static_cast<std::intptr_t>(m);
    });
    ASSERT_TRUE(server);
    // The same display written with its screen number is the same desktop.
    setenv("DISPLAY", ":71.0", 1);
    EXPECT_TRUE(platform::InstanceLockExists("TEST-LOCK"));
    EXPECT_FALSE(platform::StartInstanceServer("TEST-LOCK", "HELP_ARE_YOU_ME", [](std::uint32_t, std::intptr_t, std::intptr_t) {
        return std::intptr_t{0};
    }));
    // Another X display, and a Wayland session, are desktops of their own.
    struct Case {
        const char* display;
        const char* wayland;
    };
    for (const Case& c : {Case{":72", nullptr}, Case{"otherhost:71", nullptr}, Case{":71", "wayland-1"}}) {
        SCOPED_TRACE(std::string(c.display) + " " + (c.wayland ? c.wayland : "-"));
        setenv("DISPLAY", c.display, 1);
        if (c.wayland) setenv("WAYLAND_DISPLAY", c.wayland, 1);
        else unsetenv("WAYLAND_DISPLAY");
        EXPECT_FALSE(platform::InstanceLockExists("TEST-LOCK"));
        // Its socket is another one: a server of its own starts beside the first.
        EXPECT_TRUE(platform::StartInstanceServer("TEST-LOCK", "HELP_ARE_YOU_ME", [](std::uint32_t, std::intptr_t, std::intptr_t) {
            return std::intptr_t{0};
        }));
        auto other = platform::CreateInstanceLock("TEST-LOCK", &existed);
        ASSERT_TRUE(other);
        EXPECT_FALSE(existed);
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
}

TEST_F(Instance, NobodyToCloseOrHandOverWithoutAViewer) {
    EXPECT_FALSE(handover::CloseRunningHelpViewer());
    EXPECT_FALSE(handover::HandTopicToRunningViewer("a.html"));
    EXPECT_FALSE(handover::StartHelpViewer(run_ + "/Tools/Vistrel", "T", "h.chm", "a.html", "hilfe.html"));
    EXPECT_EQ(handover::HelpViewerPath("/opt/qz"), "/opt/qz/Tools/Vistrel");
}

}  // namespace
