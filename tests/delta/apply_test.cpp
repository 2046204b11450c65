// Fingerprint, chunked files, progress scaling and delta application.
#include <gtest/gtest.h>

#include <cstring>

#include "delta/fingerprint.h"
#include "reference_fingerprint.h"
#include "test_util.h"

namespace {

using namespace delta_test;

// Reduces both sums after each byte, so neither can overflow, and the tests compare the library's
// results with it. Both sums start at 0. For "abc" the first sum is 97 + 98 + 99 = 294 (0x126) and
// the second 97 + 195 + 294 = 586 (0x24A), which packs to 0x024A0126.
std::uint32_t NaiveFingerprint(const Bytes& b) {
    std::uint64_t s1 = 0;
    std::uint64_t s2 = 0;
    for (std::uint8_t x : b) {
        s1 = (s1 + x) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    // The second sum goes in the high half and the first in the low half; both are below 65521, so
    // each fits 16 bits.
    return static_cast<std::uint32_t>(s2 << 16 | s1);
}

TEST(Fingerprint, KnownValuesAndSumsReducedOnLongInput) {
    EXPECT_EQ(delta::ComputeFingerprint(0, nullptr, 0), 0u);
    EXPECT_EQ(delta::ComputeFingerprint(0, B("abc").data(), 3), 0x024A0126u);
    // Unreduced, the second sum would reach about 1.275e12 here, far past 32 bits, so a 32-bit
    // implementation has to reduce on the way.
    const Bytes ff(100000, 0xFF);
    EXPECT_EQ(delta::ComputeFingerprint(0, ff.data(), ff.size()), NaiveFingerprint(ff));
    const Bytes r = RandomBytes(70001, 7);
    EXPECT_EQ(delta::ComputeFingerprint(0, r.data(), r.size()), NaiveFingerprint(r));
}

TEST(Fingerprint, ContinuesFromTheLargestSumsOverLongRunsOfFF) {
    // Sums just below the modulus and the largest bytes: every reduction is needed.
    for (const std::size_t n : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{16 * 1024},
                                std::size_t{16 * 1024 + 17}, std::size_t{200000}}) {
        Bytes ff(n, 0xFF);
        // Both sums start at 65520, the largest remainder. One byte 0xFF takes the first to 65775
        // - 65521 = 254 and the second to 65774 - 65521 = 253. NaiveFingerprint starts from 0, so
        // the loop below repeats its arithmetic from these values.
        const std::uint32_t previous = 65520u << 16 | 65520u;
        std::uint64_t s1 = 65520;
        std::uint64_t s2 = 65520;
        for (const std::uint8_t b : ff) {
            s1 = (s1 + b) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        EXPECT_EQ(delta::ComputeFingerprint(previous, ff.data(), n), static_cast<std::uint32_t>(s2 << 16 | s1)) << n;
    }
}

TEST(Fingerprint, ChainsOverPiecesAsOverTheWhole) {
    const Bytes r = RandomBytes(20000, 3);
    std::uint32_t fp = 0;
    // The result of one piece is the starting value of the next. 20000 bytes make 25 pieces of 777
    // and a last one of 575, which the minimum cuts to size.
    for (std::size_t i = 0; i < r.size(); i += 777) fp = delta::ComputeFingerprint(fp, r.data() + i, std::min<std::size_t>(777, r.size() - i));
    EXPECT_EQ(fp, NaiveFingerprint(r));
}

TEST(Fingerprint, RolledWindowEqualsDirectComputation) {
    Bytes r = RandomBytes(5000, 11);
    std::fill(r.begin() + 1000, r.begin() + 1100, 0xFF);  // the largest sums
    delta_test::RollingFingerprint16 roll;
    roll.Reset(r.data());
    for (std::size_t i = 0; i + 16 <= r.size(); ++i) {
        ASSERT_EQ(roll.Value(), delta::ComputeFingerprint(0, r.data() + i, 16)) << i;
        ASSERT_EQ(delta_test::Fingerprint16(r.data() + i), roll.Value()) << i;
        // Drops the window's first byte and takes in the one after its end. The last window starts
        // at 4984, where r[i + 16] would be index 5000, past the end.
        if (i + 16 < r.size()) roll.Slide(r[i], r[i + 16]);
    }
}

TEST(ChunkedFile, ReserveSeekAndReadCrossChunks) {
    delta::ChunkedFile f;
    f.Initialise(10);
    std::memcpy(f.Reserve(4), "abcd", 4);
    std::memcpy(f.Reserve(4), "efgh", 4);   // fits the first chunk
    std::memcpy(f.Reserve(12), "ijklmnopqrst", 12);  // a chunk of its own, larger than the chunk size
    EXPECT_EQ(f.TotalSize(), 20u);
    EXPECT_FALSE(f.IsSingleChunk());
    // Offset 6 lies in the first chunk, which holds 8 bytes, so the read takes 2 bytes there and
    // 12 from the second chunk. Asking for 32 returns the 14 that are left.
    ASSERT_TRUE(f.Seek(6));
    std::uint8_t buf[32] = {};
    EXPECT_EQ(f.Read(buf, 32), 14u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 14), "ghijklmnopqrst");
    // The end of the file is not a valid position: with 20 bytes, 19 is the last that Seek
    // accepts.
    EXPECT_FALSE(f.Seek(20));
    ASSERT_TRUE(f.Seek(19));
    EXPECT_EQ(f.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 't');
}

TEST(ChunkedFile, EmptyReserveStillMakesOneChunk) {
    delta::ChunkedFile f;
    f.Initialise(8192);
    EXPECT_NE(f.Reserve(0), nullptr);
    const std::uint8_t* data = nullptr;
    // Starts at 1 so that the 0 expected below must have been written by FirstChunk.
    std::size_t size = 1;
    ASSERT_TRUE(f.FirstChunk(&data, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(f.Seek(0));
}

TEST(ChunkedFile, AllocationFailureReturnsNone) {
    // The hooks are global to the process. The check below is an EXPECT, so even when it fails the
    // test runs on to InstallHeapHooks and later tests do not inherit the failing allocator.
    delta::SetMemoryHooks(delta::MemoryHooks{[](std::size_t) -> void* { return nullptr; }, std::free, std::realloc});
    delta::ChunkedFile f;
    f.Initialise(8192);
    EXPECT_EQ(f.Reserve(10), nullptr);
    delta::InstallHeapHooks();
}

// The bar as the engine drives it.
struct RecordingBar : delta::ProgressBar {
    std::vector<std::int32_t> positions;
    int dispatches = 0;
    void SetRange(std::int32_t, std::int32_t) override {}
    void SetPosition(std::int32_t p) override { positions.push_back(p); }
    void DispatchEvents() override { ++dispatches; }
};

// The progress rules, one division per call, for comparison.
struct LiteralProgress {
    std::uint64_t total;
    std::int32_t last = 0;
    // A final report ignores the position and uses the total, which is why callers pass 0 with it.
    void Report(RecordingBar& bar, std::uint64_t position, bool final) {
        std::uint64_t value = final ? total : position;
        std::uint64_t t = total;
        if (t >= 0x80000000u) {
            if (value == 0) return;
            value /= 1000;
            t /= 1000;
        }
        // Rounds to the nearest step of 65535 by adding half the total: position 1 of 7 gives
        // (65535 + 3) / 7 = 9362. An empty total gives -1 instead of a division by zero.
        const std::int32_t scaled = t == 0 ? -1 : static_cast<std::int32_t>((value * 65535 + t / 2) / t);
        if (scaled == last) return;
        // The subtraction is unsigned, so a step backwards wraps to a huge value. Going from 0 to
        // -1 passes both thresholds, hence one position and one dispatch for an empty total.
        const std::uint32_t step = static_cast<std::uint32_t>(scaled) - static_cast<std::uint32_t>(last);
        if (step > 14 || final) bar.SetPosition(scaled);
        if (step > 400) bar.DispatchEvents();
        // Moves on even when the bar was not told, so many small steps never add up to a visible
        // one.
        last = scaled;
    }
};

TEST(ReportProgress, ThresholdsCompareWithThePreviousCall) {
    struct Case {
        std::uint64_t total;
        std::vector<std::uint64_t> positions;
        std::vector<std::int32_t> expected;  // bar positions, the final call included
        int dispatches;
    };
    // With a total of 65535 positions equal their scaled values. In the last case the total
    // becomes 4294967 thousands: 0 returns early, 999 scales to 0 and changes nothing, and 1000000
    // becomes 1000, which scales to 15.
    const Case cases[] = {
        {65535, {14, 28, 42}, {65535}, 1},          // steps of 14: only the final call moves the bar
        {65535, {15, 31}, {15, 31, 65535}, 1},       // steps of 15 and 16 move it; the final jump dispatches
        {65535, {401, 803}, {401, 803, 65535}, 3},   // jumps above 400 also dispatch
        {0, {}, {-1}, 1},                            // empty input: -1, which the bar clamps
        {0x100000000ull, {0, 999, 1000000}, {15, 65535}, 1},  // large totals count in thousands
    };
    for (const Case& c : cases) {
        RecordingBar bar;
        delta::ResetProgress(c.total);
        for (std::uint64_t p : c.positions) delta::ReportProgress(&bar, p, false);
        delta::ReportProgress(&bar, 0, true);
        EXPECT_EQ(bar.positions, c.expected) << "total " << c.total;
        EXPECT_EQ(bar.dispatches, c.dispatches) << "total " << c.total;
    }
}

TEST(ReportProgress, ShortcutAgreesWithOneDivisionPerCall) {
    std::mt19937_64 rng(5);
    // The totals lie on both sides of 0x80000000, where counting in thousands begins.
    for (std::uint64_t total : {1ull, 7ull, 1000ull, 65535ull, 65536ull, 1234567ull, 0x7FFFFFFFull, 0x80000000ull,
                                0xFFFFFFFFull}) {
        RecordingBar fast;
        RecordingBar literal;
        LiteralProgress reference{total};
        delta::ResetProgress(total);
        std::uint64_t pos = 0;
        while (pos <= total) {
            delta::ReportProgress(&fast, pos, false);
            reference.Report(literal, pos, false);
            ASSERT_EQ(delta::LastScaledProgress(), reference.last) << total << " at " << pos;
            // Advances by 1 up to about a fiftieth of the total; the + 2 keeps the modulus above
            // zero for small totals.
            pos += 1 + rng() % (total / 50 + 2);
        }
        delta::ReportProgress(&fast, 0, true);
        reference.Report(literal, 0, true);
        EXPECT_EQ(fast.positions, literal.positions) << total;
        EXPECT_EQ(fast.dispatches, literal.dispatches) << total;
    }
}

TEST(ApplyDelta, OpsAndTheirFailures) {
    const Bytes old = B("0123456789abcdefghij");  // 20 bytes
    struct Case {
        const char* name;
        Bytes deltaBytes;
        int result;
        Bytes output;
    };
    const Bytes ins = {delta::OP_INSERT, 3, 'x', 'y', 'z'};
    // Output written before a bad operation stays, so failing cases can still expect "xyz". In the
    // header, byte 0 belongs to the fingerprint and byte 4 to the size.
    const Case cases[] = {
        {"header only rebuilds an empty file", DeltaFor(old, {}), 0, {}},
        {"copy and insert", DeltaFor(old, CopyOp(2, 3) + ins + CopyOp(19, 1)), 0, B("234xyzj")},
        {"insert of 0 and copy of 0 write nothing", DeltaFor(old, Bytes{1, 0} + CopyOp(5, 0) + ins), 0, B("xyz")},
        {"short header", Bytes(7, 0), -1, {}},
        {"size off by one", [&] { Bytes d = DeltaFor(old, ins); d[4]++; return d; }(), -1, {}},
        {"fingerprint differs", [&] { Bytes d = DeltaFor(old, ins); d[0]++; return d; }(), -1, {}},
        {"unknown op keeps earlier output", DeltaFor(old, ins + Bytes{3}), -1, B("xyz")},
        {"copy at the old size fails even for length 0", DeltaFor(old, ins + CopyOp(20, 0)), -1, B("xyz")},
        {"copy running past the end", DeltaFor(old, CopyOp(15, 6)), -1, {}},
        {"copy offset far outside", DeltaFor(old, CopyOp(0xFFFFFFFF, 1)), -1, {}},
        {"insert cut in its count", DeltaFor(old, ins + Bytes{1}), -1, B("xyz")},
        {"insert cut in its bytes", DeltaFor(old, Bytes{1, 4, 'a', 'b', 'c'}), -1, {}},
        {"copy cut in its operands", DeltaFor(old, ins + Bytes{2, 0, 0, 0, 0, 1, 0, 0}), -1, B("xyz")},
        {"copy op byte alone", DeltaFor(old, Bytes{2}), -1, {}},
    };
    for (const Case& c : cases) {
        // With chunks of 3, the copy of bytes 2 to 4 crosses a chunk boundary.
        for (std::size_t chunk : {std::size_t{0}, std::size_t{3}}) {
            int result = 99;
            const Bytes out = Apply(old, c.deltaBytes, &result, chunk);
            EXPECT_EQ(result, c.result) << c.name << ", old in chunks of " << chunk;
            EXPECT_EQ(out, c.output) << c.name << ", old in chunks of " << chunk;
        }
    }
}

TEST(ApplyDelta, CopyPastTheEndLeavesItsWholePieces) {
    const Bytes old = RandomBytes(1100, 2);
    for (std::size_t chunk : {std::size_t{0}, std::size_t{100}}) {
        int result = 0;
        // Only 1090 bytes follow offset 10: one whole piece of 1024 is written, and the 66 left
        // over cannot fill the next, so they are not.
        const Bytes out = Apply(old, DeltaFor(old, CopyOp(10, 2000)), &result, chunk);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, Bytes(old.begin() + 10, old.begin() + 10 + 1024));
    }
}

TEST(ApplyDelta, EmptyOldFileWithInsertsOnly) {
    int result = 1;
    EXPECT_EQ(Apply({}, DeltaFor({}, Bytes{1, 2, 'h', 'i'}), &result), B("hi"));
    EXPECT_EQ(result, 0);
}

TEST(ApplyDelta, SinkFailureAndCancelFail) {
    const Bytes old = RandomBytes(3000, 4);
    const Bytes d = DeltaFor(old, CopyOp(0, 3000));
    delta::ChunkedFile o = Chunked(old);
    delta::ChunkedFile df = Chunked(d);
    MemorySink sink;
    sink.failAfter = 100;
    EXPECT_EQ(delta::ApplyDelta(nullptr, o, df, sink.Sink()), -1);

    struct Always : delta::CancelCheck {
        bool CancelRequested() override { return true; }
    } always;
    // The check is global and points to a local object, so it must be cleared before this test
    // returns.
    delta::SetCancelCheck(&always);
    MemorySink second;
    EXPECT_EQ(delta::ApplyDelta(nullptr, o, df, second.Sink()), -1);
    // Cancelling is noticed before the first byte reaches the sink.
    EXPECT_TRUE(second.bytes.empty());
    delta::SetCancelCheck(nullptr);
}

}  // namespace
