// Deflate in pieces on several threads. libdeflate compresses each piece as a stream
// of its own, whole-buffer and fast, with a better parse than zlib's level 9. A
// stream's last block carries the final-block bit, and it ends anywhere within a
// byte, so every piece but the last is made joinable: its blocks are walked with
// zlib's inflate, block by block, to clear the final bit of its last one, and an
// empty stored block (what a sync flush writes) brings its end to a byte boundary.
// Then the pieces join into one stream by plain concatenation.
#include "util/parallel_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace util {

namespace {

// libdeflate's level 6: on deltas and program files a little smaller than zlib's
// level 9, at more than ten times its speed.
constexpr int kLevel = 6;

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Clears the final-block bit of the stream's last block and ends the stream with an
// empty stored block on a byte boundary, so that another stream may follow it.
bool MakeJoinable(std::string* stream) {
    auto* bytes = reinterpret_cast<Bytef*>(&(*stream)[0]);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = bytes;
    z.avail_in = static_cast<uInt>(stream->size());
    // The first block's header starts at bit 0; its first bit is the final-block bit.
    bool last = (bytes[0] & 1) != 0;
    bytes[0] = static_cast<Bytef>(bytes[0] & ~1u);
    Bytef scratch[1 << 16];
    bool ok = true;
    for (;;) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int rc = inflate(&z, Z_BLOCK);
        if (rc != Z_OK) {
            ok = false;
            break;
        }
        if ((z.data_type & 128) == 0) continue;  // not at a block boundary: more output
        if (last) break;
        // The next block's header begins right after the bits used so far.
        const int unused = z.data_type & 7;
        if (unused != 0) {
            const unsigned bit = 0x100u >> unused;
            last = (z.next_in[-1] & bit) != 0;
            z.next_in[-1] = static_cast<Bytef>(z.next_in[-1] & ~bit);
        } else {
            if (z.avail_in == 0) {
                ok = false;
                break;
            }
            last = (z.next_in[0] & 1) != 0;
            z.next_in[0] = static_cast<Bytef>(z.next_in[0] & ~1u);
        }
    }
    const int unused = z.data_type & 7;
    const std::size_t used = static_cast<std::size_t>(z.next_in - bytes);
    inflateEnd(&z);
    if (!ok || used == 0) return false;
    stream->resize(used);
    // The empty stored block: three zero header bits in the unused bits of the last
    // byte when they fit there, else in one more byte; then padding, LEN and NLEN.
    (*stream)[used - 1] = static_cast<char>(static_cast<unsigned char>((*stream)[used - 1]) & (0xFFu >> unused));
    if (unused < 3) stream->push_back('\0');
    stream->append("\x00\x00\xFF\xFF", 4);
    return true;
}

bool DeflatePiece(libdeflate_compressor* compressor, const std::string& data, std::size_t from, std::size_t to,
                  std::string* out) {
    out->resize(libdeflate_deflate_compress_bound(compressor, to - from));
    const std::size_t size = libdeflate_deflate_compress(compressor, data.data() + from, to - from, &(*out)[0], out->size());
    if (size == 0) return false;
    out->resize(size);
    return to == data.size() || MakeJoinable(out);
}

}  // namespace

bool DeflateInPieces(const std::string& data, unsigned threads, std::string* out, std::uint32_t* crc) {
    const std::size_t count = data.empty() ? 1 : (data.size() + kDeflatePiece - 1) / kDeflatePiece;
    std::vector<std::string> pieces;
    std::vector<std::uint32_t> crcs;
    try {
        pieces.resize(count);
        crcs.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(kLevel));
        if (!compressor) {
            failed.store(true);
            return;
        }
        for (std::size_t k; !failed.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < count;) {
            const std::size_t from = k * kDeflatePiece;
            const std::size_t to = std::min(data.size(), from + kDeflatePiece);
            crcs[k] = libdeflate_crc32(0, data.data() + from, to - from);
            bool ok = false;
            try {
                ok = DeflatePiece(compressor.get(), data, from, to, &pieces[k]);
            } catch (const std::bad_alloc&) {
            }
            if (!ok) failed.store(true);
        }
    };
    std::vector<std::thread> workers;
    const std::size_t helpers = std::min<std::size_t>(threads, count) - (threads > 0 ? 1 : 0);
    try {
        for (std::size_t i = 0; i < helpers; ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the others share the pieces.
    }
    work();  // the calling thread takes pieces too
    for (std::thread& t : workers) t.join();
    if (failed.load()) return false;

    std::size_t total = 0;
    for (const std::string& p : pieces) total += p.size();
    try {
        out->clear();
        out->reserve(total);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        out->append(pieces[k]);
        std::string().swap(pieces[k]);
        const std::size_t from = k * kDeflatePiece;
        const std::size_t length = std::min(data.size(), from + kDeflatePiece) - std::min(data.size(), from);
        sum = k == 0 ? crcs[0] : static_cast<std::uint32_t>(crc32_combine(sum, crcs[k], static_cast<z_off_t>(length)));
    }
    *crc = sum;
    return true;
}

}  // namespace util
