// The test support itself: scratch folders are the test's own, removing one never reaches outside, and a
// wait that gives up says what it waited for and what it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;

using qztest::ReadFile;
using qztest::WriteFile;

// The inner block ends before the last two checks, so both destructors have run by then. The two
// paths are copied out first because the objects are gone afterwards.
TEST(ScratchFolder, EachIsNewAndGoesWithEverythingInItEvenWhenClosedOrReadOnly) {
    std::string first, second;
    {
        const qztest::ScratchFolder a, b;
        first = a.path();
        second = b.path();
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first, second);
        EXPECT_NE(first.find("ScratchFolder_EachIsNew"), std::string::npos) << "named after the test";
        ASSERT_EQ(platform::CreateFolder(a / "closed"), platform::kOk);
        WriteFile(platform::JoinPath(a / "closed", "read-only.txt"), "x");
        ASSERT_EQ(platform::SetReadOnly(platform::JoinPath(a / "closed", "read-only.txt"), true), platform::kOk);
        // On POSIX systems an entry can be unlinked only where its folder is writable. Taking the
        // write bit from "closed" means RemoveTree must give it back before the file inside can
        // go.
        fs::permissions(fs::u8path(a / "closed"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(platform::Exists(first));
    EXPECT_FALSE(platform::Exists(second));
}

TEST(RemoveTree, RemovesLinksWithoutFollowingThem) {
    const qztest::ScratchFolder outside, tree;
    WriteFile(outside / "keep.txt", "kept");
    // A mode change made through a link would land on this file, so it is read-only beforehand and
    // checked again after the removal.
    ASSERT_EQ(platform::SetReadOnly(outside / "keep.txt", true), platform::kOk);
    std::error_code error;
    fs::create_directory_symlink(fs::u8path(outside.path()), fs::u8path(tree / "folder-link"), error);
    // Tried only if the first link worked, so error still holds the first failure for the skip
    // message.
    if (!error) fs::create_symlink(fs::u8path(outside / "keep.txt"), fs::u8path(tree / "file-link"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

    // The tree object still holds this path, so its destructor calls RemoveTree a second time on a
    // folder already gone.
    qztest::RemoveTree(tree.path());
    EXPECT_FALSE(platform::Exists(tree.path()));
    EXPECT_EQ(ReadFile(outside / "keep.txt"), "kept");
    EXPECT_TRUE(platform::IsReadOnly(outside / "keep.txt")) << "the file behind a link keeps its mode";
    (void)platform::SetReadOnly(outside / "keep.txt", false);
}

TEST(WaitFor, PollsUntilTheStateHoldsAndOtherwiseSaysWhatItWaitedForAndWhatItSawLast) {
    int looks = 0;
    EXPECT_TRUE(qztest::WaitFor("the third look", std::chrono::seconds(30), [&](std::string*) { return ++looks == 3; }));
    EXPECT_EQ(looks, 3);

    looks = 0;
    // WaitFor looks before it checks the clock, so a deadline of 0 s still gives exactly one look,
    // hence "look 1" in the message.
    const ::testing::AssertionResult late =
        qztest::WaitFor("a window titled Nie", std::chrono::seconds(0), [&](std::string* seen) {
            *seen = "look " + std::to_string(++looks);
            return false;
        });
    EXPECT_FALSE(late);
    EXPECT_EQ(std::string(late.message()), "waited 0 s for a window titled Nie; saw look 1");
}

class SetUpAgain : public qztest::TestFolder {};

TEST_F(SetUpAgain, GivesTheSameFolderEmpty) {
    const std::string folder = dir_;
    WriteFile(Path("left.txt"), "from the first case");
    // TearDown removes the tree but leaves dir_ and folder_ set; SetUp then takes its second
    // branch and makes the same path again instead of drawing a new random name.
    TearDown();
    SetUp();
    EXPECT_EQ(dir_, folder);
    EXPECT_TRUE(qztest::SortedNames(dir_).empty());
}

}  // namespace
