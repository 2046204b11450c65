// Replays the project reader's fuzz seeds in every build, so the sanitizers see them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"

// No header declares this entry point, so the line has to match the definition in
// fuzz_project.cpp.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzSeeds, ProjectReaderSurvivesEverySeedAndItsPrefixes) {
    const std::string dir = std::string(QZ_SOURCE_DIR) + "/tests/builder/fuzz/seeds/project";
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::ListFolder(dir, &entries), platform::kOk) << dir;
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        platform::File file;
        ASSERT_EQ(file.Open(platform::JoinPath(dir, entry.name), platform::File::Mode::Read), platform::kOk);
        std::string bytes(1 << 20, '\0');
        std::size_t got = 0;
        ASSERT_EQ(file.Read(&bytes[0], bytes.size(), &got), platform::kOk);
        bytes.resize(got);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // Runs the reader on every truncated form, from no bytes up to the whole seed: 3 bytes
        // give 4 calls. A broken rule aborts the test program, so getting through the loop is the
        // pass condition.
        for (std::size_t n = 0; n <= bytes.size(); ++n) LLVMFuzzerTestOneInput(data, n);
    }
}

}  // namespace
