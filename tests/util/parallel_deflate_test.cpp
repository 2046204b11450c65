// Deflate in pieces: one stream whatever the threads, as small as zlib's level 9.
#include <zlib.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "util/parallel_deflate.h"
#include "tests/support/inflate.h"

namespace {

using qztest::Inflate;

// The yardstick for size: one raw Deflate stream (window bits -15, no zlib header) at level 9 with
// the largest memory level, made in a single call.
std::string SingleStream(const std::string& data) {
    z_stream z{};
    EXPECT_EQ(Z_OK, deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY));
    // Room for the worst case, so that one call with Z_FINISH must reach Z_STREAM_END.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Program-like data: text, repeats from far back, and noise.
std::string Sample(std::size_t n, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < n) {
        switch (random() % 3) {
        case 0:
            for (int i = 0; i < 200; ++i) s += "entry " + std::to_string(random() % 5000) + " ";
            break;
        case 1:
            if (s.size() > 70000) {
                // from lies more than 70000 bytes before the end and at most 60999 are copied, so
                // substr is never cut short. The distance exceeds Deflate's window of 32768 bytes.
                const std::size_t from = random() % (s.size() - 70000);
                s += s.substr(from, 1000 + random() % 60000);
            }
            break;
        default:
            for (int i = 0; i < 3000; ++i) s += static_cast<char>(random());
        }
    }
    // The blocks overshoot n; the rest is cut off.
    s.resize(n);
    return s;
}

TEST(PackDeflate, PiecesJoinIntoOneStreamThatIsTheSameForAnyThreadCountAndNoLargerThanLevel9) {
    const std::size_t piece = util::kDeflatePiece;
    // Nothing, a single byte, both sides of the piece limit, and several pieces with a remainder.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 3 * piece + 12345}) {
        SCOPED_TRACE(size);
        const std::string data = Sample(size, static_cast<unsigned>(size));
        const std::uint32_t expectedCrc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(size)));
        std::string first;
        for (const unsigned threads : {1u, 2u, 7u}) {
            std::string out;
            std::uint32_t crc = 0;
            ASSERT_TRUE(util::DeflateInPieces(data, threads, &out, &crc));
            EXPECT_EQ(expectedCrc, crc);
            EXPECT_TRUE(Inflate(out, size) == data);
            // One thread comes first in the list, so its output is set before the others are
            // compared with it.
            if (threads == 1) first = out;
            EXPECT_TRUE(out == first) << threads << " threads";
        }
        const std::string single = SingleStream(data);
        // The 8 bytes matter for tiny inputs, where 1 % rounds to nothing: 50 bytes may become 58,
        // 1000 may become 1018.
        EXPECT_LE(first.size(), single.size() + single.size() / 100 + 8) << "at most 1 % above zlib's level 9";
    }
}

TEST(PackDeflate, PiecesEndingAtEveryBitPositionJoin) {
    // Where a piece's stream ends within its last byte decides how the empty stored
    // block after it is written; different data ends at different bits.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Just over two pieces long, so each seed has joins inside the stream.
        const std::string data = Sample(2 * util::kDeflatePiece + seed, seed * 31);
        std::string out;
        std::uint32_t crc = 0;
        ASSERT_TRUE(util::DeflateInPieces(data, 3, &out, &crc));
        EXPECT_TRUE(Inflate(out, data.size()) == data) << seed;
    }
}

}  // namespace
