// Replays the fuzzers' seeds and found cases in every build, so sanitizers see them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "platform/file.h"

namespace {

// Runs the stored seed files through the fuzzers' own entry functions inside an ordinary test
// program. Inputs loads the files of one target's seed folder, and Replay hands each to the entry,
// first cut at several lengths and then whole. A broken property aborts inside the entry, so it
// ends the whole program instead of failing a single expectation.
std::vector<std::string> Inputs(const std::string& target) {
    const std::string dir = std::string(QZ_SOURCE_DIR) + "/tests/patcher/fuzz_seeds/" + target;
    std::vector<platform::DirEntry> entries;
    std::vector<std::string> inputs;
    EXPECT_EQ(platform::ListFolder(dir, &entries), platform::kOk) << dir;
    for (const auto& e : entries) {
        platform::File f;
        if (f.Open(platform::JoinPath(dir, e.name), platform::File::Mode::Read) != platform::kOk) continue;
        // At most 1 MiB of a seed is read; the rest of a longer one is not replayed.
        std::string bytes(1 << 20, '\0');
        std::size_t got = 0;
        if (f.Read(&bytes[0], bytes.size(), &got) != platform::kOk) continue;
        bytes.resize(got);
        inputs.push_back(bytes);
    }
    // Without this check an empty or misplaced folder would let the test pass with nothing
    // replayed.
    EXPECT_FALSE(inputs.empty()) << dir;
    return inputs;
}

template <typename Entry>
void Replay(const std::string& target, Entry entry) {
    for (const std::string& input : Inputs(target)) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        // Every prefix too: truncation is the commonest damage.
        for (std::size_t n = 0; n <= input.size(); n += 1 + input.size() / 64) entry(data, n);
        // The loop can step over the full length: 640 bytes give steps of 11 and a last prefix of
        // 638.
        entry(data, input.size());
    }
}

TEST(FuzzSeeds, TrailerReaderSurvivesEverySeed) { Replay("trailer", qzfuzz::Trailer); }
TEST(FuzzSeeds, MemberReaderSurvivesEverySeed) { Replay("member", qzfuzz::Member); }
TEST(FuzzSeeds, ScriptReaderSurvivesEverySeed) { Replay("script", qzfuzz::Script); }

}  // namespace
