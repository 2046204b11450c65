// The literal creation algorithm: a bucket per fingerprint hash, records pushed from the last
// block to the first, a fresh fingerprint at every target position and a full bucket walk.
#include "reference_create.h"

#include <algorithm>
#include <memory>

#include "delta/block_index.h"
#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"

namespace delta_test {

namespace {

// Builds a delta in the plainest way, as a yardstick for other creation code. The source is cut
// into blocks whose records hang in hash buckets; the target is then walked from the front, and at
// each position the bucket of its fingerprint is searched for the longest match. A match that is
// long enough becomes a copy, otherwise one byte joins the pending literals. Bucket order, tie
// rule and early stop all decide which bytes come out, so none of them can change alone.
struct Record {
    Record* next;
    std::uint32_t fingerprint;
    const std::uint8_t* start;
};

// The bucket of a fingerprint in a table of 2^bits heads:
// (fingerprint * multiplier mod 2^32) >> (32 - bits).
constexpr std::uint32_t kHashMultiplier = 0x9E370001u;

// The top bits of the product choose the bucket: fingerprint 1 with 8 bits gives 0x9E370001 >> 24
// = 0x9E. A table of one head (0 bits) would need a shift by 32, which is undefined, so bits must
// be at least 1.
std::uint32_t BucketOf(std::uint32_t fingerprint, unsigned bits) {
    const std::uint32_t mixed = fingerprint * kHashMultiplier;
    return bits >= 32 ? mixed : mixed >> (32 - bits);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> ReferenceCreateDelta(const std::vector<std::uint8_t>& source,
                                               const std::vector<std::uint8_t>& target, std::size_t blockSize,
                                               delta::ProgressBar* bar) {
    if (bar) delta::ResetProgress(target.size());
    if (blockSize < 16) blockSize = 16;
    const std::uint8_t* srcStart = source.data();
    const std::uint8_t* srcEnd = srcStart + source.size();
    const unsigned bits = delta::HashBits(source.size() / blockSize + 1);
    std::vector<Record*> buckets(std::size_t{1} << bits, nullptr);
    // Owns the records; the buckets and next links are plain pointers that stay valid until the
    // function returns.
    std::vector<std::unique_ptr<Record>> pool;
    if (!source.empty()) {
        const std::uint8_t* p = srcStart + blockSize * (source.size() / blockSize);
        // A source of 32 bytes in blocks of 16 would start at its end, so the last block is the
        // one at 16; with 40 bytes it is the short one at 32.
        if (p == srcEnd) p -= blockSize;
        for (;;) {
            const std::size_t n = std::min(static_cast<std::size_t>(srcEnd - p), blockSize);
            pool.push_back(std::make_unique<Record>());
            Record* r = pool.back().get();
            r->fingerprint = delta::ComputeFingerprint(0, p, n);
            r->start = p;
            // Going from the last block to the first and pushing at the head leaves the lowest
            // offset in front. As only a longer match replaces the best one, equal lengths resolve
            // to the lowest offset.
            Record*& head = buckets[BucketOf(r->fingerprint, bits)];
            r->next = head;
            head = r;
            if (p == srcStart) break;
            p -= blockSize;
        }
    }

    std::vector<std::uint8_t> out;
    Put32(out, source.empty() ? 0 : delta::ComputeFingerprint(0, srcStart, source.size()));
    Put32(out, static_cast<std::uint32_t>(source.size()));
    std::vector<std::uint8_t> literals;
    auto flush = [&] {
        if (literals.empty()) return;
        out.push_back(delta::OP_INSERT);
        out.push_back(static_cast<std::uint8_t>(literals.size()));
        out.insert(out.end(), literals.begin(), literals.end());
        literals.clear();
    };
    const std::uint8_t* cur = target.data();
    const std::uint8_t* tgtEnd = cur + target.size();
    while (cur < tgtEnd) {
        const std::size_t rest = static_cast<std::size_t>(tgtEnd - cur);
        const std::uint32_t fp = delta::ComputeFingerprint(0, cur, rest < blockSize ? rest : blockSize);
        if (bar) delta::ReportProgress(bar, static_cast<std::uint64_t>(cur - target.data()), false);
        std::size_t bestLength = 0;
        std::uint32_t bestOffset = 0;
        for (Record* r = buckets[BucketOf(fp, bits)]; r; r = r->next) {
            if (r->fingerprint != fp) continue;
            const std::size_t limit = std::min(static_cast<std::size_t>(srcEnd - r->start), rest);
            std::size_t length = 0;
            while (length < limit && r->start[length] == cur[length]) ++length;
            if (length > bestLength) {
                bestLength = length;
                bestOffset = static_cast<std::uint32_t>(r->start - srcStart);
                // Ends the walk although a later record might match further.
                if (length > delta::kLongMatchBlocks * blockSize) break;
            }
        }
        if (bestLength >= delta::kMinCopyLength) {
            // Pending literals stand before the copied bytes in the target, so they have to go out
            // first.
            flush();
            out.push_back(delta::OP_COPY);
            Put32(out, bestOffset);
            Put32(out, static_cast<std::uint32_t>(bestLength));
            cur += bestLength;
        } else {
            literals.push_back(*cur++);
            if (literals.size() == delta::kMaxInsertRun) flush();
        }
    }
    if (bar) delta::ReportProgress(bar, 0, true);
    flush();
    return out;
}

}  // namespace delta_test
