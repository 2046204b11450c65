// The job drivers: result codes, the files they leave and the inputs they refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "delta/delta.h"
#include "test_util.h"

// The job takes its output buffer (1 MiB) from the nothrow operator new, as the patcher,
// built without exceptions, needs. Here that operator can refuse such a request.
// (Sanitizer builds keep their own allocator.)
#if !defined(__SANITIZE_ADDRESS__)
#define QZ_TEST_CAN_REFUSE_ALLOCATIONS 1
namespace {
// Runs the create and apply jobs on files in a temporary folder and checks the result code, the
// bytes left in the output and the progress shown. Inputs are random bytes from fixed seeds, so
// each run sees the same data. Two switches outlive a single call: this flag, which makes the
// replaced operator new[] refuse large requests, and the cancel check installed in the engine. A
// test that sets one of them puts it back before it ends.
bool gRefuseLargeNothrowNew = false;
}  // namespace
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // Exactly 1 MiB is already refused, smaller requests are still served. A size of 0 becomes 1
    // below, because malloc(0) may return null, which the caller would take for a refusal.
    if (gRefuseLargeNothrowNew && size >= (std::size_t{1} << 20)) return nullptr;
    return std::malloc(size ? size : 1);
}
#endif

namespace {

using namespace delta_test;

class DeltaJob : public TempFolderTest {};

TEST_F(DeltaJob, CreateThenApplyRebuildsTheNewFile) {
    const Bytes old = RandomBytes(50000, 1);
    Bytes now = old;
    now.insert(now.begin() + 1234, 77, 'x');
    now.erase(now.begin() + 30000, now.begin() + 30100);
    Write("old", old);
    Write("new", now);
    Write("delta", B("stale contents are replaced"));
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old"), Path("new"), Path("delta")), delta::kDeltaOk);
    // An 8-byte header, copies of 9 bytes each and little more than the 77 inserted bytes as
    // literals stay far below 400; storing the 50000 random bytes as literals would not.
    EXPECT_LT(Read("delta").size(), 400u);
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeApply, nullptr, Path("old"), Path("delta"), Path("out")), delta::kDeltaOk);
    EXPECT_EQ(Read("out"), now);
    EXPECT_EQ(delta::RunApplyJob(Path("old"), Path("delta"), Path("out2")), delta::kDeltaOk);
    EXPECT_EQ(Read("out2"), now);
}

TEST_F(DeltaJob, ResultCodes) {
    const Bytes old = RandomBytes(1000, 2);
    Write("old", old);
    Write("empty", {});
    // The header matches the old file, so this delta passes the header check and fails only at its
    // op byte 7.
    Write("corrupt", DeltaFor(old, Bytes{7}));
    // Both old files are 1000 bytes long, so the size field agrees and only the fingerprint can
    // tell them apart.
    Write("wrong-old", DeltaFor(RandomBytes(1000, 3), Bytes{1, 1, 'a'}));
    const std::string noFolder = Path("missing") + platform::PathSeparator() + "out";
    struct Case {
        const char* name;
        int mode;
        std::string first, second, output;
        int result;
    };
    // Each row spoils one thing and keeps the rest usable, so a wrong code points at a single
    // check.
    const Case cases[] = {
        {"bad mode", 3, Path("old"), Path("old"), Path("out"), delta::kDeltaBadMode},
        {"missing first input", 1, Path("nothing"), Path("old"), Path("out"), delta::kDeltaInputUnreadable},
        {"missing second input", 2, Path("old"), Path("nothing"), Path("out"), delta::kDeltaInputUnreadable},
        {"output cannot be created", 1, Path("old"), Path("old"), noFolder, delta::kDeltaOutputNotCreatable},
        {"unknown op", 2, Path("old"), Path("corrupt"), Path("out"), delta::kDeltaApplyFailed},
        {"delta for another old file", 2, Path("old"), Path("wrong-old"), Path("out"), delta::kDeltaApplyFailed},
        {"empty delta", 2, Path("old"), Path("empty"), Path("out"), delta::kDeltaApplyFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(delta::RunDeltaJob(c.mode, nullptr, c.first, c.second, c.output), c.result) << c.name;
    }
    // The header check fails before anything is written: the output exists, empty.
    EXPECT_EQ(delta::RunApplyJob(Path("old"), Path("wrong-old"), Path("out")), delta::kDeltaApplyFailed);
    EXPECT_EQ(Read("out"), Bytes{});
    EXPECT_EQ(delta::RunApplyJob(Path("old"), Path("nothing"), Path("out")), delta::kDeltaInputUnreadable);
}

TEST_F(DeltaJob, CancelledCreationReturns4AndLeavesThePartialDelta) {
    Write("old", RandomBytes(3000, 4));
    Write("new", RandomBytes(3000, 5));
    struct AfterSome : delta::CancelCheck {
        // The first 600 calls count down to 0 and answer no; call 601 reaches -1 and cancels.
        int left = 600;
        bool CancelRequested() override { return --left < 0; }
    } check;
    delta::SetCancelCheck(&check);
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old"), Path("new"), Path("delta")),
              delta::kDeltaCreateFailed);
    // The engine was given the address of a local object, so it is taken back before check goes
    // out of scope and before another test runs a job.
    delta::SetCancelCheck(nullptr);
    const Bytes partial = Read("delta");
    EXPECT_GT(partial.size(), 8u);  // header and the literal runs of the first 600 positions
    // Two unrelated random files give almost nothing but literals, so a complete delta would
    // exceed 3000 bytes; staying under 1000 shows that creation stopped early.
    EXPECT_LT(partial.size(), 1000u);
}

struct CountingBar : delta::ProgressBar {
    // last starts at -2, so a bar that never moved differs from one set to -1, which the test with
    // an empty new file expects.
    std::int32_t low = -1, high = -1, last = -2;
    int moves = 0;
    void SetRange(std::int32_t l, std::int32_t h) override { low = l, high = h; }
    void SetPosition(std::int32_t p) override { last = p, ++moves; }
};

TEST_F(DeltaJob, ProgressBarRunsFrom0To65535) {
    // Copies jump far enough to move the bar; literal steps alone would not.
    const Bytes old = RandomBytes(100000, 6);
    Write("old", old);
    // The first copy covers 100000 of 200030 bytes and takes the bar to about half in one step; 30
    // literals and the second copy follow.
    Write("new", old + RandomBytes(30, 7) + old);
    CountingBar bar;
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, &bar, Path("old"), Path("new"), Path("delta")), delta::kDeltaOk);
    EXPECT_EQ(bar.low, 0);
    EXPECT_EQ(bar.high, 65535);
    EXPECT_EQ(bar.last, 65535);
    EXPECT_GT(bar.moves, 2);
}

TEST_F(DeltaJob, EmptyNewFileGivesAn8ByteDeltaAndAnEmptyResult) {
    Write("old", RandomBytes(100, 8));
    Write("new", {});
    CountingBar bar;
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, &bar, Path("old"), Path("new"), Path("delta")), delta::kDeltaOk);
    // The two 32-bit header words, fingerprint and length of the old file, are all there is.
    // Applying such a delta succeeds, while a delta of 0 bytes fails in ResultCodes.
    EXPECT_EQ(Read("delta").size(), 8u);
    EXPECT_EQ(bar.last, -1);  // total 0 scales to -1, which the bar clamps
    EXPECT_EQ(delta::RunApplyJob(Path("old"), Path("delta"), Path("out")), delta::kDeltaOk);
    EXPECT_EQ(Read("out"), Bytes{});
}

TEST_F(DeltaJob, InputBeyond4GiBIsRefusedAsUnreadable) {
    // A sparse file one byte longer than the format's 32-bit size field can say.
    {
        platform::File f;
        ASSERT_EQ(f.Open(Path("huge"), platform::File::Mode::CreateAlways), platform::kOk);
        ASSERT_EQ(f.Seek(0x100000000ull), platform::kOk);
        const std::uint8_t one = 1;
        if (f.Write(&one, 1) != platform::kOk) GTEST_SKIP() << "no room for a sparse file of 4 GiB";
    }
    Write("small", B("abc"));
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("huge"), Path("small"), Path("d")),
              delta::kDeltaInputUnreadable);
    EXPECT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("small"), Path("huge"), Path("d")),
              delta::kDeltaInputUnreadable);
    (void)platform::RemoveFile(Path("huge"));
}

// The builder's proof says yes exactly where applying the delta and comparing the result
// with the new file would: over deltas that creation makes (long enough for many
// stretches on many threads) and hand-made ones that application refuses.
TEST_F(DeltaJob, TheProofAgreesWithApplyingAndComparing) {
    const Bytes old = RandomBytes(std::size_t{13} << 20, 5);
    Bytes now = old;
    now.insert(now.begin() + 1000, 300, 'x');
    now.erase(now.begin() + (std::size_t{6} << 20), now.begin() + (std::size_t{6} << 20) + 5000);
    Write("old", old);
    Write("new", now);
    ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old"), Path("new"), Path("delta")), delta::kDeltaOk);
    auto flipped = [&](std::size_t at) {
        Bytes b = now;
        b[at] ^= 0x20;
        return b;
    };
    Bytes longer = now;
    longer.push_back(0);
    const Bytes shorter(now.begin(), now.end() - 1);
    const Bytes small = RandomBytes(1000, 6);
    Write("small", small);
    Bytes wrongHeader = DeltaFor(small, CopyOp(0, 1000));
    wrongHeader[0] ^= 1;
    struct Case {
        const char* name;
        std::string old;
        Bytes delta;  // empty: the one creation made
        Bytes target;
        bool proven;
    };
    const Case cases[] = {
        {"as created", Path("old"), {}, now, true},
        {"a copied byte differs", Path("old"), {}, flipped(10), false},
        {"an inserted byte differs", Path("old"), {}, flipped(1100), false},
        {"a byte of a later stretch differs", Path("old"), {}, flipped(std::size_t{11} << 20), false},
        {"the last byte differs", Path("old"), {}, flipped(now.size() - 1), false},
        {"the new file is longer", Path("old"), {}, longer, false},
        {"the new file is shorter", Path("old"), {}, shorter, false},
        {"hand-made, whole", Path("small"), DeltaFor(small, CopyOp(0, 1000) + Bytes{1, 2, 'a', 'b'}), small + B("ab"), true},
        {"another old file", Path("small"), wrongHeader, small, false},
        {"a cut insert", Path("small"), DeltaFor(small, CopyOp(0, 1000) + Bytes{1, 3, 'a', 'b'}), small + B("ab"), false},
        {"a cut copy", Path("small"), DeltaFor(small, Bytes{2, 0, 0}), {}, false},
        {"an unknown op", Path("small"), DeltaFor(small, CopyOp(0, 1000) + Bytes{3}), small, false},
        {"a copy past the old end", Path("small"), DeltaFor(small, CopyOp(500, 501)), Bytes(small.begin() + 500, small.end()), false},
        {"an empty copy at the old end", Path("small"), DeltaFor(small, CopyOp(1000, 0)), {}, false},
        {"a header alone", Path("small"), DeltaFor(small, {}), {}, true},
        {"no delta at all", Path("small"), Bytes{1, 2, 3}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string deltaPath = c.delta.empty() ? Path("delta") : Path("hand-made");
        if (!c.delta.empty()) Write("hand-made", c.delta);
        Write("target", c.target);
        const bool applied =
            delta::RunDeltaJob(delta::kModeApply, nullptr, c.old, deltaPath, Path("out")) == delta::kDeltaOk &&
            Read("out") == c.target;
        EXPECT_EQ(applied, c.proven) << "the case itself";
        for (const unsigned threads : {1u, 7u})
            EXPECT_EQ(delta::ProveDelta(nullptr, c.old, deltaPath, Path("target"), threads), c.proven)
                << threads << " threads";
    }
    EXPECT_FALSE(delta::ProveDelta(nullptr, Path("missing"), Path("delta"), Path("new")));
    EXPECT_FALSE(delta::ProveDelta(nullptr, Path("old"), Path("missing"), Path("new")));
    EXPECT_FALSE(delta::ProveDelta(nullptr, Path("old"), Path("delta"), Path("missing")));
}

#if QZ_TEST_CAN_REFUSE_ALLOCATIONS
TEST_F(DeltaJob, AnOutputBufferThatCannotBeHadFailsTheJobWithItsResultCode) {
    const Bytes old = RandomBytes(1000, 4);
    Write("old", old);
    Write("delta", DeltaFor(old, CopyOp(0, 1000)));
    gRefuseLargeNothrowNew = true;
    const int result = delta::RunApplyJob(Path("old"), Path("delta"), Path("out"));
    gRefuseLargeNothrowNew = false;
    EXPECT_EQ(result, delta::kDeltaApplyFailed);
    EXPECT_EQ(delta::RunApplyJob(Path("old"), Path("delta"), Path("out")), delta::kDeltaOk);
    EXPECT_EQ(Read("out"), old);
}
#endif

}  // namespace
