// Replays the help-file fuzz seeds in every build, whole and cut short, so the sanitizers see them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(HelpFileFuzzSeeds, ReadingSurvivesEverySeedAndItsTruncations) {
    const std::string dir = std::string(QZ_SOURCE_DIR) + "/tests/viewer/fuzz_seeds/help_file";
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::ListFolder(dir, &entries), platform::kOk) << dir;
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        std::string bytes;
        ASSERT_EQ(platform::ReadWholeFile(platform::JoinPath(dir, entry.name), UINT64_MAX, &bytes), platform::kOk)
            << entry.name;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // Every cut at a 61-byte step and every one of the first 600 bytes (the headers).
        for (std::size_t n = 0; n <= bytes.size(); n += n < 600 ? 1 : 61) LLVMFuzzerTestOneInput(data, n);
        LLVMFuzzerTestOneInput(data, bytes.size());
        // The whole file with single bytes flipped through the header and directory.
        std::string flipped = bytes;
        for (std::size_t at = 0; at < flipped.size() && at < 4096; at += 7) {
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(flipped.data()), flipped.size());
            flipped[at] = bytes[at];
        }
    }
}

}  // namespace
