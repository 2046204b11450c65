// Replays the fuzz properties on seed inputs and on the regression inputs kept in fuzz_seeds/.
#include <gtest/gtest.h>

#include "fuzz_targets.h"
#include "test_util.h"

namespace {

using namespace delta_test;

std::vector<Bytes> StoredInputs(const std::string& target) {
    std::vector<Bytes> inputs;
    const std::string folder = platform::JoinPath(QZ_DELTA_SEEDS, target);
    std::vector<platform::DirEntry> entries;
    // A folder that cannot be listed counts as having no stored inputs; the tests then run on
    // their generated seeds alone.
    if (platform::ListFolder(folder, &entries) != platform::kOk) return inputs;
    for (const auto& e : entries) {
        if (e.isFolder) continue;
        platform::File f;
        std::uint64_t size = 0;
        if (f.Open(platform::JoinPath(folder, e.name), platform::File::Mode::Read) != platform::kOk ||
            f.Size(&size) != platform::kOk)
            continue;
        Bytes b(static_cast<std::size_t>(size));
        // An empty file is a valid input and is kept without a read; a file that cannot be read in
        // full is left out.
        if (size == 0 || f.ReadExact(b.data(), b.size()) == platform::kOk) inputs.push_back(b);
    }
    return inputs;
}

// Low byte first, as the fuzz targets read it: 700 becomes 0xBC, 0x02. Lengths above 65535 do not
// fit.
Bytes Le16(std::size_t n) { return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)}; }

// Old and new file as one fuzz input: 2 length bytes, old, new.
std::vector<Bytes> PairSeeds() {
    std::vector<Bytes> seeds;
    const Bytes r = RandomBytes(700, 1);
    Bytes edited = r;
    edited[100] ^= 1;
    // Together with the flipped bit this gives a 730-byte new file with one changed byte and one
    // inserted run.
    edited.insert(edited.begin() + 400, 30, 'x');
    Bytes few;
    for (std::uint32_t i = 0; i < 90; ++i) {
        // Block seeds 2, 3 and 4 take turns, so the 1440 bytes repeat every 48.
        const Bytes b = RandomBytes(16, 2 + i % 3);
        few.insert(few.end(), b.begin(), b.end());
    }
    const std::pair<Bytes, Bytes> pairs[] = {{{}, {}}, {r, r}, {r, edited}, {{}, r}, {r, {}}, {few, few + few}, {few, r}};
    for (const auto& [a, b] : pairs) seeds.push_back(Le16(a.size()) + a + b);
    return seeds;
}

TEST(FuzzSeeds, ApplyDelta) {
    std::vector<Bytes> inputs = StoredInputs("apply_delta");
    // Bit 0 asks for a fitting header, bit 1 for a chunked old file, and the bits above hold the
    // chunk size less one. So 3 means chunks of 1 byte, and 0x17 means 5 + 1 = 6 bytes.
    static constexpr std::uint8_t kFlagSeeds[] = {0, 1, 3, 0x17};
    for (const Bytes& pair : PairSeeds()) {
        // Each pair's real delta, whole and cut at every length, with and without a fitting header.
        const std::size_t oldSize = pair[0] | std::size_t{pair[1]} << 8;
        const Bytes old(pair.data() + 2, pair.data() + 2 + oldSize);
        const Bytes d = Create(old, Bytes(pair.data() + 2 + oldSize, pair.data() + pair.size()));
        // The step grows with the length to limit the number of inputs: 0 to 8 one by one, then
        // 10, 12, 14, 16, 19.
        for (std::size_t n = 0; n <= d.size(); n += 1 + n / 8)
            for (const std::uint8_t flags : kFlagSeeds)
                inputs.push_back(Bytes{flags} + Le16(old.size()) + old + Bytes(d.data(), d.data() + n));
    }
    // A broken property aborts the whole process instead of failing an expectation.
    for (const Bytes& in : inputs) FuzzApplyDelta(in.data(), in.size());
    EXPECT_GT(inputs.size(), 0u);
}

TEST(FuzzSeeds, CreateDelta) {
    std::vector<Bytes> inputs = StoredInputs("create_delta");
    // The pairs already have the layout FuzzCreateDelta reads, so they go in unchanged.
    for (const Bytes& p : PairSeeds()) inputs.push_back(p);
    for (const Bytes& in : inputs) FuzzCreateDelta(in.data(), in.size());
    EXPECT_GT(inputs.size(), 0u);
}

TEST(FuzzSeeds, VersionProbe) {
    std::vector<Bytes> inputs = StoredInputs("version_probe");
    // A fixture that cannot be opened or read is skipped, but the final check still demands at
    // least one input.
    for (const char* name : {"version64.dll", "version32.dll", "app.exe", "probe.tlb"}) {
        platform::File f;
        std::uint64_t size = 0;
        if (f.Open(platform::JoinPath(QZ_DELTA_FIXTURES, name), platform::File::Mode::Read) != platform::kOk ||
            f.Size(&size) != platform::kOk)
            continue;
        Bytes image(static_cast<std::size_t>(size));
        if (f.ReadExact(image.data(), image.size()) != platform::kOk) continue;
        // The image, and copies with single header bytes set to extremes.
        inputs.push_back(image);
        // Every third offset of the first 1024 bytes gives at most 342 damaged copies per image.
        for (std::size_t at = 0; at < std::min<std::size_t>(image.size(), 1024); at += 3) {
            Bytes bad = image;
            // Offsets step by 3 and so alternate between even and odd: 0 gets 0x80, 3 gets 0xFF, 6
            // gets 0x80.
            bad[at] = static_cast<std::uint8_t>(at % 2 ? 0xFF : 0x80);
            inputs.push_back(bad);
        }
    }
    for (const Bytes& in : inputs) FuzzVersionProbe(in.data(), in.size());
    EXPECT_GT(inputs.size(), 0u);
}

}  // namespace
