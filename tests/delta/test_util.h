// Helpers of the engine tests: byte vectors as chunked files, a memory sink, temp folders and generators.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/little_endian.h"
#include "platform/file.h"
#include "tests/support/temp_folder.h"

namespace delta_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes as a chunked file, in chunks of at most `chunk` bytes (0: one chunk).
inline delta::ChunkedFile Chunked(const Bytes& bytes, std::size_t chunk = 0) {
    delta::ChunkedFile f;
    f.Initialise(chunk ? chunk : 8192);
    if (chunk == 0 || bytes.empty()) {
        std::uint8_t* at = f.Reserve(bytes.size());
        if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), at);
        return f;
    }
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - i);
        std::uint8_t* at = f.Reserve(n);
        std::copy(bytes.data() + i, bytes.data() + i + n, at);
    }
    return f;
}

struct MemorySink {
    Bytes bytes;
    // Fails every write after this many bytes (no limit by default).
    std::size_t failAfter = SIZE_MAX;

    delta::DeltaSink Sink() {
        return delta::DeltaSink{[](void* c, const std::uint8_t* d, std::size_t n) {
                                    auto* self = static_cast<MemorySink*>(c);
                                    if (self->bytes.size() + n > self->failAfter) return -1;
                                    self->bytes.insert(self->bytes.end(), d, d + n);
                                    return 0;
                                },
                                this};
    }
};

// CreateDelta straight into memory.
inline Bytes Create(const Bytes& source, const Bytes& target, std::size_t blockSize = 16) {
    delta::ChunkedFile s = Chunked(source);
    delta::ChunkedFile t = Chunked(target);
    MemorySink sink;
    delta::ResetProgress(target.size());
    EXPECT_EQ(delta::CreateDelta(nullptr, s, t, blockSize, sink.Sink()), 0);
    return sink.bytes;
}

// ApplyDelta straight into memory; the result code goes to *result.
inline Bytes Apply(const Bytes& old, const Bytes& deltaBytes, int* result, std::size_t chunk = 0) {
    delta::ChunkedFile o = Chunked(old, chunk);
    delta::ChunkedFile d = Chunked(deltaBytes);
    MemorySink sink;
    delta::ResetProgress(deltaBytes.size());
    *result = delta::ApplyDelta(nullptr, o, d, sink.Sink());
    return sink.bytes;
}

inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// The header of a delta against old, followed by the given op bytes.
inline Bytes DeltaFor(const Bytes& old, const Bytes& ops) {
    Bytes d(delta::kHeaderSize);
    platform::StoreLe32(d.data(), delta::ComputeFingerprint(0, old.data(), old.size()));
    platform::StoreLe32(d.data() + 4, static_cast<std::uint32_t>(old.size()));
    d.insert(d.end(), ops.begin(), ops.end());
    return d;
}

inline Bytes CopyOp(std::uint32_t offset, std::uint32_t length) {
    Bytes op(delta::kCopyOpSize);
    op[0] = delta::OP_COPY;
    platform::StoreLe32(op.data() + 1, offset);
    platform::StoreLe32(op.data() + 5, length);
    return op;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A folder of its own for each test, with its files as byte vectors.
class TempFolderTest : public qztest::TestFolder {
protected:
    void Write(const std::string& name, const Bytes& bytes) {
        qztest::WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
    }
    Bytes Read(const std::string& name) { return B(qztest::ReadFile(Path(name))); }
};

}  // namespace delta_test
