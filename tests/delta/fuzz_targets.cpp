// Fuzz properties of the delta engine and the version probe.
#include "fuzz_targets.h"

#include <cstdlib>
#include <vector>

#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/little_endian.h"
#include "delta/version_probe.h"
#include "reference_create.h"

namespace delta_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A chunk size of 0 puts everything into a single reservation. Otherwise each chunk is reserved on
// its own and the last may be shorter: 20 bytes in chunks of 6 give 6, 6, 6 and 2.
delta::ChunkedFile ToChunked(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
    delta::ChunkedFile f;
    f.Initialise(chunk ? chunk : 8192);
    if (chunk == 0 || size == 0) {
        std::uint8_t* at = f.Reserve(size);
        for (std::size_t i = 0; i < size; ++i) at[i] = data[i];
        return f;
    }
    for (std::size_t i = 0; i < size; i += chunk) {
        const std::size_t n = size - i < chunk ? size - i : chunk;
        std::uint8_t* at = f.Reserve(n);
        for (std::size_t k = 0; k < n; ++k) at[k] = data[i + k];
    }
    return f;
}

// The context must point to a Bytes. It always reports success, so a failure seen by the fuzz
// targets does not come from the sink.
int WriteToVector(void* context, const std::uint8_t* d, std::size_t n) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), d, d + n);
    return 0;
}

}  // namespace

// The input is one flag byte, two bytes of old size, the old file, and the delta as the rest.
void FuzzApplyDelta(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const std::uint8_t flags = data[0];
    std::size_t oldSize = data[1] | std::size_t{data[2]} << 8;
    data += 3;
    size -= 3;
    // A stated size beyond the input is clamped, so every input stays usable and the delta may be
    // empty.
    if (oldSize > size) oldSize = size;
    // The six upper bits give chunk sizes from 1 to 64.
    const std::size_t chunk = (flags & 2) ? (flags >> 2) + 1 : 0;
    delta::ChunkedFile oldFile = ToChunked(data, oldSize, chunk);
    // A copy, because the header may be overwritten below and the input is const.
    Bytes d(data + oldSize, data + size);
    // Without the length check the two stores would run past the end of a short delta.
    if ((flags & 1) && d.size() >= delta::kHeaderSize) {
        // Make the header fit, so the ops get read.
        platform::StoreLe32(d.data(), delta::ComputeFingerprint(0, data, oldSize));
        platform::StoreLe32(d.data() + 4, static_cast<std::uint32_t>(oldSize));
    }
    delta::ChunkedFile deltaFile = ToChunked(d.data(), d.size(), 0);
    Bytes out;
    delta::ResetProgress(d.size());
    const int result = delta::ApplyDelta(nullptr, oldFile, deltaFile, delta::DeltaSink{&WriteToVector, &out});
    // Arbitrary deltas may be refused, so both 0 and -1 are fine; any other code breaks the
    // contract.
    if (result != 0 && result != -1) std::abort();
}

void FuzzCreateDelta(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    std::size_t oldSize = data[0] | std::size_t{data[1]} << 8;
    data += 2;
    size -= 2;
    if (oldSize > size) oldSize = size;
    const Bytes source(data, data + oldSize);
    const Bytes target(data + oldSize, data + size);
    delta::ChunkedFile s = ToChunked(source.data(), source.size(), 0);
    delta::ChunkedFile t = ToChunked(target.data(), target.size(), 0);
    Bytes d;
    delta::ResetProgress(target.size());
    // Any pair of files must yield a delta, so here even -1 is a failure.
    if (delta::CreateDelta(nullptr, s, t, 16, delta::DeltaSink{&WriteToVector, &d}) != 0) std::abort();
    if (d != ReferenceCreateDelta(source, target)) std::abort();
    // The same delta from pieces scanned in parallel, of a size the input chooses.
    Bytes pieces;
    delta::ResetProgress(target.size());
    // Three threads with pieces of 1 to 97: an old size of 700 leaves 21, so the pieces are 22.
    const delta::CreateOptions options{3, 1 + (oldSize % 97)};
    if (delta::CreateDeltaWith(nullptr, s, t, 16, delta::DeltaSink{&WriteToVector, &pieces}, options) != 0 || pieces != d)
        std::abort();
    delta::ChunkedFile df = ToChunked(d.data(), d.size(), 0);
    Bytes rebuilt;
    // Progress now runs over the delta being read, no longer over the new file.
    delta::ResetProgress(d.size());
    if (delta::ApplyDelta(nullptr, s, df, delta::DeltaSink{&WriteToVector, &rebuilt}) != 0 || rebuilt != target)
        std::abort();
}

void FuzzVersionProbe(const std::uint8_t* data, std::size_t size) {
    // Both readers get the same bytes, whatever their format. Their results are ignored: the
    // property is only that they return on any input.
    delta::MemoryByteSource source(data, size);
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    (void)delta::ReadPeVersion(source, &ms, &ls);
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    (void)delta::ReadTypeLibVersion(source, &major, &minor);
}

}  // namespace delta_test
