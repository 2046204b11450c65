// Level-9 Deflate in pieces on several threads. Every piece but the last ends with a
// sync flush (an empty stored block), which leaves it on a byte boundary with the
// final-block bit clear, so the pieces join into one stream by plain concatenation.
// With the 32 KiB before it as preset dictionary, a piece finds the same matches a
// single stream would find there; what is lost is a few bytes per piece.
#include "util/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace util {

namespace {

constexpr std::size_t kWindow = 32768;
// What libzip and zlib's own tools use for level 9: the largest hash tables.
constexpr int kMemLevel = 9;

bool DeflatePiece(const std::string& data, std::size_t from, std::size_t to, std::string* out) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    bool ok = true;
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    if (from > 0) {
        const std::size_t dictionary = std::min(kWindow, from);
        ok = deflateSetDictionary(&z, bytes + from - dictionary, static_cast<uInt>(dictionary)) == Z_OK;
    }
    const bool last = to == data.size();
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    try {
        // Room for the worst case and the flush marker, so one call does it all.
        out->resize(deflateBound(&z, static_cast<uLong>(to - from)) + 16);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        z.next_in = const_cast<Bytef*>(bytes + from);
        z.avail_in = static_cast<uInt>(to - from);
        z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
        z.avail_out = static_cast<uInt>(out->size());
        const int rc = deflate(&z, flush);
        ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
        out->resize(out->size() - z.avail_out);
    }
    deflateEnd(&z);
    return ok;
}

}  // namespace

bool DeflateLevel9(const std::string& data, unsigned threads, std::string* out, std::uint32_t* crc) {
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
        for (std::size_t k; !failed.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < count;) {
            const std::size_t from = k * kDeflatePiece;
            const std::size_t to = std::min(data.size(), from + kDeflatePiece);
            crcs[k] = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(data.data()) + from, static_cast<uInt>(to - from)));
            if (!DeflatePiece(data, from, to, &pieces[k])) failed.store(true);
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
        const std::size_t length = std::min(data.size() - std::min(data.size(), k * kDeflatePiece), kDeflatePiece);
        sum = k == 0 ? crcs[0]
                     : static_cast<std::uint32_t>(crc32_combine(sum, crcs[k], static_cast<z_off_t>(length)));
    }
    *crc = sum;
    return true;
}

}  // namespace util
