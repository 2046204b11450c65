// Run-time libraries and embedded resources: loading by file name, entry points, freeing; the resource table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/library.h"
#include "platform/resource.h"

namespace {

using AnswerProc = std::int32_t (*)(std::int32_t);

// The test library is built beside the test program under the platform's file name.
std::string EntryLibraryPath() {
    // The path is built from the program's own location, so the tests do not depend on the folder
    // they are started from.
    return platform::JoinPath(platform::FolderPart(platform::ModulePath()),
                              platform::SharedLibraryFileName("qz_test_entry"));
}

TEST(SharedLibrary, LoadsByPathFindsItsEntryPointAndFrees) {
    const std::string path = EntryLibraryPath();
    // Checking the file first separates a library that was not built from one that is there but
    // does not load, which line two below reports with the loader's own text.
    ASSERT_TRUE(platform::Exists(path)) << path;
    platform::LibraryHandle library = platform::LoadSharedLibrary(path);
    ASSERT_NE(library, nullptr) << platform::LastLibraryError();
    const auto answer = reinterpret_cast<AnswerProc>(platform::FindEntryPoint(library, "QzEntryAnswer"));
    // This has to stop the test, because the next step calls through the pointer and a null one
    // would bring down the whole test program.
    ASSERT_NE(answer, nullptr);
    // A call with a known result, 20 giving 41, shows that the address leads to the expected
    // function and that argument and result pass through the cast type correctly.
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(platform::FindEntryPoint(library, "QzEntryMissing"), nullptr);
    EXPECT_EQ(platform::FindEntryPoint(library, nullptr), nullptr);
    // Freed last, since the answer pointer leads into the library's code and is invalid from here
    // on.
    platform::FreeSharedLibrary(library);
}

TEST(SharedLibrary, AMissingLibraryGivesNoneAndSaysWhy) {
    const std::string missing =
        platform::JoinPath(platform::FolderPart(platform::ModulePath()), platform::SharedLibraryFileName("QzNowhere"));
    // The error is cleared first, so a code other than kOk afterwards must come from this load.
    platform::SetLastError(platform::kOk);
    EXPECT_EQ(platform::LoadSharedLibrary(missing), nullptr);
    EXPECT_NE(platform::LastError(), platform::kOk);
    EXPECT_FALSE(platform::LastLibraryError().empty());
    EXPECT_EQ(platform::FindEntryPoint(nullptr, "QzEntryAnswer"), nullptr);
    platform::FreeSharedLibrary(nullptr);  // nothing to free, nothing happens
}

TEST(SharedLibrary, FileNamesFollowThePlatform) {
    // The build names the test library as this platform names libraries, and says so.
    EXPECT_EQ(platform::SharedLibraryFileName("qz_test_entry"), QZ_TEST_ENTRY_FILE_NAME);
}

TEST(ProgramResources, RegisteredBytesAreFoundByTypeAndId) {
    // Static storage keeps the registered addresses valid after the test, even if the table stores
    // just the pointers.
    static const char kFirst[] = "first image";
    static const char kSecond[] = "second";
    platform::ResourceBytes found;
    EXPECT_FALSE(platform::FindProgramResource("QzTestType", 7, &found));

    // The size leaves out the terminating zero, so 11 bytes are registered for "first image".
    platform::RegisterResource("QzTestType", 7, kFirst, sizeof kFirst - 1);
    ASSERT_TRUE(platform::FindProgramResource("QzTestType", 7, &found));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found.data), found.size), "first image");
    EXPECT_FALSE(platform::FindProgramResource("QzTestType", 8, &found)) << "another id";
    EXPECT_FALSE(platform::FindProgramResource("qztesttype", 7, &found)) << "type texts compare exactly";

    platform::RegisterResource("QzTestType", 7, kSecond, sizeof kSecond - 1);
    ASSERT_TRUE(platform::FindProgramResource("QzTestType", 7, &found));
    // The sizes differ, 11 bytes before and 6 now, so the size alone tells which registration was
    // found.
    EXPECT_EQ(found.size, sizeof kSecond - 1) << "a later registration replaces the earlier";

    platform::RegisterResource("QzTestType", 9, kFirst, 0);
    EXPECT_FALSE(platform::FindProgramResource("QzTestType", 9, &found)) << "an empty resource counts as absent";

    // Removing id 7 also lets the first check of this test hold again when the tests are repeated
    // in one process.
    platform::UnregisterResource("QzTestType", 7);
    EXPECT_FALSE(platform::FindProgramResource("QzTestType", 7, &found));
}

}  // namespace
