// Delta creation: the format's edge cases, and byte-for-byte agreement with the literal algorithm.
#include <gtest/gtest.h>

#include <thread>

#include "delta/block_index.h"
#include "delta/fingerprint.h"
#include "platform/little_endian.h"
#include "reference_create.h"
#include "reference_fingerprint.h"
#include "test_util.h"

namespace {

using namespace delta_test;

// The length field of an insert is one byte, so a run holds at most 255 literals: 300 bytes become
// runs of 255 and 45. Empty input gives no ops.
Bytes Inserts(const Bytes& literals) {
    Bytes ops;
    for (std::size_t i = 0; i < literals.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, literals.size() - i);
        ops.push_back(delta::OP_INSERT);
        ops.push_back(static_cast<std::uint8_t>(n));
        ops.insert(ops.end(), literals.data() + i, literals.data() + i + n);
    }
    return ops;
}

// Agreement with the reference cannot show an error both sides share, so the delta is also
// applied. The result starts at 1, so the check for 0 passes only if Apply writes it.
void ExpectRoundTrip(const Bytes& source, const Bytes& target, const Bytes& d) {
    int result = 1;
    EXPECT_EQ(Apply(source, d, &result), target);
    EXPECT_EQ(result, 0);
}

TEST(CreateDelta, EdgeCases) {
    const Bytes r300 = RandomBytes(300, 1);
    const Bytes r40 = RandomBytes(40, 2);
    const Bytes r17 = RandomBytes(17, 3);
    const Bytes r24 = RandomBytes(24, 4);
    const Bytes r25 = RandomBytes(25, 5);
    const Bytes r28 = RandomBytes(28, 6);
    const Bytes r5 = RandomBytes(5, 7);
    struct Case {
        const char* name;
        Bytes source;
        Bytes target;
        Bytes ops;
    };
    // Slices that start at 16 start exactly on the old file's second block, so the expected copies
    // have offset 16. The 24-byte source leaves 8 matching bytes there, the 25-byte one 9, which
    // puts the two cases on either side of the shortest copy. With 28 bytes the last block is 12
    // long and is found after 5 literals.
    const Case cases[] = {
        {"identical files: one copy of the whole", r300, r300, CopyOp(0, 300)},
        {"identical files of 8 bytes: inserts only", B("12345678"), B("12345678"), Inserts(B("12345678"))},
        {"identical files of 9 bytes: one copy", B("123456789"), B("123456789"), CopyOp(0, 9)},
        {"empty old file: inserts of 255 and 45", {}, r300, Inserts(r300)},
        {"empty new file: header alone", r300, {}, {}},
        {"300 unrelated bytes: inserts of 255 and 45", r40, r300, Inserts(r300)},
        {"a match of 8 bytes stays literal", r24, Bytes(r24.begin() + 16, r24.end()), Inserts(Bytes(r24.begin() + 16, r24.end()))},
        {"a match of 9 bytes becomes a copy", r25, Bytes(r25.begin() + 16, r25.end()), CopyOp(16, 9)},
        {"the partial last block matches the short window at the end", r28, r5 + Bytes(r28.begin() + 16, r28.end()),
         Inserts(r5) + CopyOp(16, 12)},
        {"a size of 17 has a 1-byte last block", r17, r17, CopyOp(0, 17)},
    };
    for (const Case& c : cases) {
        const Bytes d = Create(c.source, c.target);
        // The hand-written ops pin the format itself; the reference check on the next line pins
        // the reference to the same bytes.
        EXPECT_EQ(d, DeltaFor(c.source, c.ops)) << c.name;
        EXPECT_EQ(d, ReferenceCreateDelta(c.source, c.target)) << c.name;
        ExpectRoundTrip(c.source, c.target, d);
    }
    // Checks the helper the cases rely on: two runs, each with 2 bytes of opcode and length, 304
    // bytes in all.
    EXPECT_EQ(Inserts(r300).size(), 2u + 255 + 2 + 45);
}

TEST(CreateDelta, NineEqualBytesBecomeACopyOfTheLowestOffset) {
    // Two equal blocks in the old file; the new file repeats the first 9 bytes of them.
    const Bytes block = RandomBytes(16, 9);
    // The repeated block sits at offsets 16 and 48, with different bytes after each, so neither
    // place offers a match longer than the block.
    const Bytes source = RandomBytes(16, 10) + block + RandomBytes(16, 11) + block;
    const Bytes target = Bytes(block.begin(), block.begin() + 9);
    // A window of 9 bytes: its fingerprint is that of 9 bytes, no block matches it.
    EXPECT_EQ(Create(source, target), ReferenceCreateDelta(source, target));
    const Bytes longer = block + RandomBytes(20, 12);
    const Bytes d = Create(source, longer);
    EXPECT_EQ(d, ReferenceCreateDelta(source, longer));
    ASSERT_GE(d.size(), 8u + 9);
    // The 8 header bytes are followed by a 9-byte copy op. It must name offset 16, not 48: among
    // equally long matches the lowest offset wins.
    EXPECT_EQ(Bytes(d.begin() + 8, d.begin() + 17), CopyOp(16, 16));
}

// Applies small random edits: replaced, inserted and deleted runs.
Bytes Edit(Bytes b, std::uint32_t seed, int edits) {
    std::mt19937 rng(seed);
    // An erase can empty the buffer, and the modulo by its size below would then divide by zero,
    // so the loop ends early.
    for (int i = 0; i < edits && !b.empty(); ++i) {
        const std::size_t at = rng() % b.size();
        // Run lengths go from 1 to 40, so an edit may fall inside one 16-byte block or spoil
        // several.
        const std::size_t n = 1 + rng() % 40;
        switch (rng() % 3) {
        case 0:
            // The run is cut at the end of the buffer: with 100 bytes, a start of 90 and a length
            // of 40, only bytes 90 to 99 change. The erase below is cut the same way.
            for (std::size_t k = at; k < std::min(b.size(), at + n); ++k) b[k] = static_cast<std::uint8_t>(rng());
            break;
        case 1: {
            const Bytes ins = RandomBytes(n, static_cast<std::uint32_t>(rng()));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), ins.begin(), ins.end());
            break;
        }
        default:
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + n)));
        }
    }
    return b;
}

// A sequence of `count` blocks drawn from a few distinct ones: long runs of equal candidates.
Bytes FewBlocks(std::size_t count, std::uint32_t kinds, std::uint32_t seed, std::size_t blockSize = 16) {
    std::mt19937 rng(seed);
    std::vector<Bytes> blocks;
    // Multiplying the seed by 100 keeps the block seeds of different calls apart while kinds stays
    // at 100 or below: seed 1 uses 100, 101 and so on, seed 8 uses 800 onwards. Calls with the
    // same seed share their blocks.
    for (std::uint32_t k = 0; k < kinds; ++k) blocks.push_back(RandomBytes(blockSize, seed * 100 + k));
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes& b = blocks[rng() % kinds];
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

struct Pair {
    std::string name;
    Bytes source;
    Bytes target;
};

std::vector<Pair> Pairs() {
    std::vector<Pair> pairs;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        // The sizes 20007, 20014 and 20021 leave partial last blocks of 7, 14 and 5 bytes.
        const Bytes r = RandomBytes(20000 + seed * 7, seed);
        pairs.push_back({"random" + std::to_string(seed), r, RandomBytes(5000, seed + 50)});
        pairs.push_back({"edited" + std::to_string(seed), r, Edit(r, seed, 60)});
        const Bytes few = FewBlocks(3000, 2 + seed, seed);
        // The new file is drawn with another seed, hence from other blocks than the old one; the
        // self pair below edits the old file itself.
        pairs.push_back({"few-blocks" + std::to_string(seed), few, Edit(FewBlocks(3000, 2 + seed, seed + 7), seed, 40)});
        pairs.push_back({"few-blocks-self" + std::to_string(seed), few, Edit(few, seed + 3, 30)});
        Bytes tail = few;
        // 48000 bytes become 47995, so the last block holds 11 bytes. The new file ends with those
        // same 11 bytes, which lets the short window at its end meet the partial block.
        tail.resize(tail.size() - 5);  // a partial last block
        pairs.push_back({"few-blocks-tail" + std::to_string(seed), tail, Edit(few, seed + 9, 20) + Bytes(tail.end() - 11, tail.end())});
    }
    // One block kind: every window equals every block, every match runs to an edit.
    const Bytes same = FewBlocks(2000, 1, 4);
    pairs.push_back({"one-block", same, Edit(same, 4, 25)});
    // Blocks that differ only in their last byte: long equal prefixes, short matches.
    Bytes near;
    std::mt19937 rng(8);
    Bytes base = RandomBytes(16, 8);
    for (int i = 0; i < 2500; ++i) {
        // Six values for the last byte give at most six kinds of block, all equal in their first
        // 15 bytes.
        base[15] = static_cast<std::uint8_t>(rng() % 6);
        near.insert(near.end(), base.begin(), base.end());
    }
    pairs.push_back({"near-blocks", near, Edit(near, 8, 50)});
    // Fingerprint collisions: +1, -2, +1 keeps both sums.
    Bytes col = RandomBytes(16, 12);
    // Values from 64 to 191 leave room for the changes below: no byte can wrap, which would alter
    // the sums and undo the collision.
    for (auto& x : col) x = static_cast<std::uint8_t>(64 + x % 128);
    Bytes collide;
    for (std::size_t i = 0; i < 600; ++i) {
        Bytes b = col;
        // Staying below 14 keeps all three changed bytes inside the block, the last at index 15 at
        // most.
        const std::size_t at = i % 14;
        b[at] = static_cast<std::uint8_t>(b[at] + 1);
        b[at + 1] = static_cast<std::uint8_t>(b[at + 1] - 2);
        b[at + 2] = static_cast<std::uint8_t>(b[at + 2] + 1);
        collide.insert(collide.end(), b.begin(), b.end());
    }
    // The unchanged block leads the new file. It has the fingerprint of every old block but equals
    // none of them; at most the first 13 bytes agree, so only comparing bytes can settle the
    // length.
    pairs.push_back({"collisions", collide, col + col + Edit(collide, 12, 30)});
    // The new file starts out as 9000 zeros, more than the 5000 at the front of the old file, so a
    // match can be stopped by the end of the old run and not only by an edit.
    pairs.push_back({"zeros", Bytes(5000, 0) + RandomBytes(700, 13) + Bytes(3000, 0), Edit(Bytes(9000, 0), 13, 15)});
    return pairs;
}

TEST(CreateDelta, EqualsTheLiteralAlgorithm) {
    for (const Pair& p : Pairs()) {
        const Bytes d = Create(p.source, p.target);
        ASSERT_EQ(d, ReferenceCreateDelta(p.source, p.target)) << p.name;
        ExpectRoundTrip(p.source, p.target, d);
    }
}

struct PositionBar : delta::ProgressBar {
    std::vector<std::int32_t> positions;
    int dispatches = 0;
    void SetRange(std::int32_t, std::int32_t) override {}
    // Repeated positions are kept too, so comparing two bars checks the number and order of calls
    // as well as the values.
    void SetPosition(std::int32_t p) override { positions.push_back(p); }
    void DispatchEvents() override { ++dispatches; }
};

TEST(CreateDelta, MovesTheBarAsACallAtEveryPositionWould) {
    for (const Pair& p : Pairs()) {
        PositionBar fast;
        delta::ChunkedFile s = Chunked(p.source);
        delta::ChunkedFile t = Chunked(p.target);
        MemorySink sink;
        // Progress is kept outside the call to CreateDelta, so the total has to be set anew for
        // each pair before the scan starts.
        delta::ResetProgress(p.target.size());
        ASSERT_EQ(delta::CreateDelta(&fast, s, t, 16, sink.Sink()), 0);
        PositionBar literal;
        (void)ReferenceCreateDelta(p.source, p.target, 16, &literal);
        EXPECT_EQ(fast.positions, literal.positions) << p.name;
        EXPECT_EQ(fast.dispatches, literal.dispatches) << p.name;
    }
}

// CreateDeltaWith straight into memory.
Bytes CreateWith(const Bytes& source, const Bytes& target, const delta::CreateOptions& options,
                 delta::ProgressBar* bar = nullptr, int* result = nullptr) {
    delta::ChunkedFile s = Chunked(source);
    delta::ChunkedFile t = Chunked(target);
    MemorySink sink;
    delta::ResetProgress(target.size());
    const int r = delta::CreateDeltaWith(bar, s, t, 16, sink.Sink(), options);
    // A caller that expects failure passes a result pointer and judges the code itself; for the
    // others anything but 0 fails the test here.
    if (result) {
        *result = r;
    } else {
        EXPECT_EQ(r, 0);
    }
    return sink.bytes;
}

TEST(CreateDelta, PiecesScannedInParallelJoinIntoTheLiteralAlgorithmsDelta) {
    // Tiny pieces put joins everywhere: inside literal runs, inside copies, in runs of
    // equal blocks, at the short windows of the end.
    for (const Pair& p : Pairs()) {
        const Bytes expected = ReferenceCreateDelta(p.source, p.target);
        // 13 and 16 share no factor, so multiples of 13 fall on every offset within a block, while
        // 4096 is a whole number of blocks.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{200}, std::size_t{4096}}) {
            // One thread with small pieces is a case of its own: it tests the joining without any
            // concurrency.
            for (const unsigned threads : {1u, 3u, 8u}) {
                ASSERT_EQ(CreateWith(p.source, p.target, {threads, piece}), expected)
                    << p.name << ", pieces of " << piece << ", " << threads << " threads";
            }
        }
    }
}

TEST(CreateDelta, IndexBuiltOnSeveralThreadsGivesTheSameDelta) {
    // Large enough for the index to be built in stretches: repeated blocks in large
    // groups, runs of zeros and noise, with a partial last block.
    const Bytes source = FewBlocks(200000, 5, 44) + Bytes(300000, 0) + RandomBytes(2500000, 45) + FewBlocks(70000, 3, 46) +
                         RandomBytes(7, 47);
    // The appended blocks use seed 44 again, so they are drawn from four of the five kinds at the
    // front of the old file, each with a very large group of candidates.
    const Bytes target = Edit(source, 48, 3000) + FewBlocks(5000, 4, 44);
    // The single-threaded delta is the yardstick here instead of the literal algorithm. The header
    // check and the round trip below guard against all variants being wrong alike.
    const Bytes one = CreateWith(source, target, {1, 0});
    EXPECT_EQ(CreateWith(source, target, {4, 0}), one);
    EXPECT_EQ(CreateWith(source, target, {16, 300000}), one);
    ASSERT_GE(one.size(), 8u);
    EXPECT_EQ(platform::LoadLe32(one.data()), delta::ComputeFingerprint(0, source.data(), source.size()));
    ExpectRoundTrip(source, target, one);
}

TEST(CreateDelta, ParallelScanAsksForProgressAndCancelOnTheCallingThreadOnly) {
    struct ThreadBar : PositionBar {
        // Taken when the object is constructed, which happens on the test's own thread, the one
        // that later calls CreateWith.
        std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        void SetPosition(std::int32_t p) override {
            elsewhere |= std::this_thread::get_id() != caller;
            PositionBar::SetPosition(p);
        }
    };
    struct CountingCancel : delta::CancelCheck {
        std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        int polls = 0;
        int cancelAt = -1;
        bool CancelRequested() override {
            elsewhere |= std::this_thread::get_id() != caller;
            // The count is raised before the comparison, so the first poll is number 1; the
            // default of -1 is never reached and thus never cancels.
            return ++polls == cancelAt;
        }
    };
    const Bytes source = FewBlocks(40000, 6, 40) + RandomBytes(300000, 41);
    const Bytes target = Edit(source, 42, 400);
    // The new file is around 940000 bytes, so pieces of 20000 give the four threads several dozen
    // to share.
    const delta::CreateOptions options{4, 20000};

    ThreadBar bar;
    CountingCancel never;
    delta::SetCancelCheck(&never);
    EXPECT_EQ(CreateWith(source, target, options, &bar), ReferenceCreateDelta(source, target));
    // The check is registered globally by pointer to a local object, so it is removed before later
    // code can poll it.
    delta::SetCancelCheck(nullptr);
    EXPECT_FALSE(bar.elsewhere);
    EXPECT_FALSE(never.elsewhere);
    EXPECT_GT(never.polls, 0);
    ASSERT_FALSE(bar.positions.empty());
    // The bar must finish at 65535 even though the pieces are scanned by several threads.
    EXPECT_EQ(bar.positions.back(), 65535);

    // Cancelled at its first poll: the workers stop, the delta ends after its header.
    CountingCancel first;
    first.cancelAt = 1;
    delta::SetCancelCheck(&first);
    int result = 0;
    const Bytes cancelled = CreateWith(source, target, options, nullptr, &result);
    delta::SetCancelCheck(nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(cancelled.size(), delta::kHeaderSize);
    EXPECT_FALSE(first.elsewhere);
}

TEST(CreateDelta, ParallelScanFailsWhenTheSinkFails) {
    const Bytes source = RandomBytes(50000, 43);
    const Bytes target = Edit(source, 43, 50);
    // 8 is the length of the header, so the first limit bites as soon as ops follow; 500 lets some
    // ops through before the failure.
    for (const std::size_t failAfter : {std::size_t{8}, std::size_t{500}}) {
        delta::ChunkedFile s = Chunked(source);
        delta::ChunkedFile t = Chunked(target);
        MemorySink sink;
        sink.failAfter = failAfter;
        delta::ResetProgress(target.size());
        EXPECT_EQ(delta::CreateDeltaWith(nullptr, s, t, 16, sink.Sink(), {3, 1000}), -1) << failAfter;
    }
}

TEST(CreateDelta, EqualsTheLiteralAlgorithmWithLargerBlocks) {
    for (std::size_t blockSize : {std::size_t{20}, std::size_t{33}}) {
        const Bytes few = FewBlocks(1500, 3, 21, blockSize);
        // 9000 is a multiple of 20 but leaves 24 bytes over at 33, so the larger size also tests a
        // partial last block.
        const Bytes r = RandomBytes(9000, 22);
        for (const auto& [source, target] : {std::make_pair(few, Edit(few, 5, 30)), std::make_pair(r, Edit(r, 6, 30))}) {
            const Bytes d = Create(source, target, blockSize);
            ASSERT_EQ(d, ReferenceCreateDelta(source, target, blockSize)) << blockSize;
            ExpectRoundTrip(source, target, d);
        }
    }
}

TEST(CreateDelta, FailsOnSinkFailureCancelAndAllocationFailure) {
    const Bytes source = RandomBytes(4000, 30);
    const Bytes target = Edit(source, 30, 5);
    delta::ChunkedFile s = Chunked(source);
    delta::ChunkedFile t = Chunked(target);
    // The limits place the failure at the header, right after it, and among the ops.
    for (std::size_t failAfter : {std::size_t{0}, std::size_t{8}, std::size_t{20}}) {
        MemorySink sink;
        sink.failAfter = failAfter;
        EXPECT_EQ(delta::CreateDelta(nullptr, s, t, 16, sink.Sink()), -1) << failAfter;
    }

    struct Always : delta::CancelCheck {
        bool CancelRequested() override { return true; }
    } always;
    delta::SetCancelCheck(&always);
    MemorySink cancelled;
    EXPECT_EQ(delta::CreateDelta(nullptr, s, t, 16, cancelled.Sink()), -1);
    EXPECT_EQ(cancelled.bytes.size(), delta::kHeaderSize);
    delta::SetCancelCheck(nullptr);

    // The 4000 bytes now lie in four chunks. Such an old file is refused before anything is
    // written, unlike a cancelled run, which leaves its header behind.
    delta::ChunkedFile split = Chunked(source, 1000);
    MemorySink unsplit;
    EXPECT_EQ(delta::CreateDelta(nullptr, split, t, 16, unsplit.Sink()), -1);
    EXPECT_TRUE(unsplit.bytes.empty());

    // The index's allocations fail one after the other.
    static int allowed;
    const Bytes few = FewBlocks(500, 2, 31);
    // Both files are built before the hooks change, so the countdown covers only what CreateDelta
    // allocates.
    delta::ChunkedFile fs = Chunked(few);
    delta::ChunkedFile ft = Chunked(Edit(few, 31, 5));
    // With k at 2, two allocations succeed and every later one returns null. Each k up to 4 must
    // still fail, so the bound of 5 relies on creation needing at least five allocations.
    for (int k = 0; k < 5; ++k) {
        allowed = k;
        delta::SetMemoryHooks(delta::MemoryHooks{
            [](std::size_t n) -> void* { return allowed-- > 0 ? std::malloc(n) : nullptr; }, std::free, std::realloc});
        MemorySink sink;
        EXPECT_EQ(delta::CreateDelta(nullptr, fs, ft, 16, sink.Sink()), -1) << k;
        // The normal hooks return before the next round.
        delta::InstallHeapHooks();
    }
}

TEST(CreateDelta, HeaderFingerprintOfASourceOfMoreThanAMillionBlocks) {
    // The index gathers the old file's fingerprint from its blocks; the sums must be
    // reduced in time even where every byte is 0xFF.
    Bytes source(17u << 20, 0xFF);
    // The odd stride moves the changed byte through all 16 offsets within a block.
    for (std::size_t i = 0; i < source.size(); i += 4099) source[i] = static_cast<std::uint8_t>(i);
    source.resize(source.size() + 7, 0xFE);  // and a partial last block
    const Bytes d = Create(source, B("tiny"));
    ASSERT_GE(d.size(), 8u);
    EXPECT_EQ(platform::LoadLe32(d.data()), delta::ComputeFingerprint(0, source.data(), source.size()));
    EXPECT_EQ(platform::LoadLe32(d.data() + 4), source.size());
}

TEST(BlockFingerprint16, EqualsTheByteByByteSums) {
    // The lane sums must not carry into each other, even where every byte is 0xFF.
    std::vector<Bytes> blocks = {Bytes(16, 0), Bytes(16, 0xFF), B("0123456789abcdef")};
    // One full byte among zeros shows the weight of each position alone; one zero among full bytes
    // tests each position near the largest sums.
    for (std::size_t i = 0; i < 16; ++i) {
        Bytes one(16, 0);
        one[i] = 0xFF;
        blocks.push_back(one);
        Bytes all(16, 0xFF);
        all[i] = 0;
        blocks.push_back(all);
    }
    const Bytes r = RandomBytes(4096 + 15, 23);
    // The windows start at every offset from 0 to 4095, so the function also reads from unaligned
    // addresses.
    for (std::size_t i = 0; i + 16 <= r.size(); ++i) blocks.emplace_back(r.data() + i, r.data() + i + 16);
    for (const Bytes& b : blocks) {
        EXPECT_EQ(delta::BlockFingerprint16(b.data()), delta_test::Fingerprint16(b.data()));
        EXPECT_EQ(delta::BlockFingerprint16(b.data()), delta::ComputeFingerprint(0, b.data(), 16));
    }
}

TEST(HashBits, SmallestPowerOfTwoNotBelow) {
    // The result is never below 1, even for 0 and 1. 1024 is one short of 1025, hence 11 bits, and
    // the last case needs a table size of 2 to the 32nd, which no longer fits in 32 bits.
    const std::pair<std::uint64_t, unsigned> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1025, 11}, {0xFFFFFFFFull, 32}};
    for (const auto& [n, bits] : cases) EXPECT_EQ(delta::HashBits(n), bits) << n;
}

}  // namespace
