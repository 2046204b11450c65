// Throughput of FileChecksum and of ApplyDelta into memory, best of a few runs.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "delta/delta.h"
#include "delta/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs one of two measurements picked on the command line, five times over, and reports the
// fastest run, since the best time suffers least from other work on the machine. Elapsed time
// comes from the steady clock, which is never set back, so a difference cannot turn negative.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Counts the bytes and touches them once, as a file write would.
struct CountingSink {
    // A fixed 1 MiB ring: output of any length is copied through it, so memory use does not grow
    // with the file.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(1 << 20);
    std::size_t used = 0;
    std::uint64_t total = 0;
    static int Write(void* c, const std::uint8_t* d, std::size_t n) {
        auto* s = static_cast<CountingSink*>(c);
        s->total += n;
        while (n > 0) {
            // A block that passes the end of the ring is split. With used at 1048000 and n at
            // 1000, the first copy takes 576 bytes and wraps used to 0, the second takes 424. As
            // used stays below the buffer size, take is at least 1 and the loop ends.
            const std::size_t take = std::min(n, s->buffer.size() - s->used);
            std::memcpy(s->buffer.data() + s->used, d, take);
            s->used = (s->used + take) % s->buffer.size();
            d += take;
            n -= take;
        }
        return 0;
    }
};

int Checksum(const std::string& path) {
    double best = 1e9;
    std::uint64_t size = 0;
    for (int run = 0; run < 5; ++run) {
        std::uint32_t crc = 0;
        const auto t = Clock::now();
        if (delta::FileChecksum(path, nullptr, &crc) != 0) return 2;
        best = std::min(best, Seconds(t));
    }
    // The size is needed for the report only, so it is read outside the timed runs.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 2;
    std::fseek(f, 0, SEEK_END);
    size = static_cast<std::uint64_t>(std::ftell(f));
    std::fclose(f);
    const double bytes = static_cast<double>(size);
    // Size and rate use different units: 1048576000 bytes in 0.5 s print as 1000 MiB and 2.10
    // GB/s.
    std::printf("FileChecksum: %.0f MiB in %.3f s = %.2f GB/s\n", bytes / 1048576.0, best, bytes / best / 1e9);
    return 0;
}

int Apply(const std::string& oldPath, const std::string& deltaPath) {
    delta::ChunkedFile oldFile;
    delta::ChunkedFile deltaFile;
    if (!delta::LoadChunkedFile(oldPath, &oldFile) || !delta::LoadChunkedFile(deltaPath, &deltaFile)) return 2;
    double best = 1e9;
    CountingSink sink;
    for (int run = 0; run < 5; ++run) {
        // Cleared for each run, so that after the loop total holds the output of one run and not
        // of five.
        sink.total = 0;
        delta::ResetProgress(deltaFile.TotalSize());
        const auto t = Clock::now();
        if (delta::ApplyDelta(nullptr, oldFile, deltaFile, delta::DeltaSink{&CountingSink::Write, &sink}) != 0) return 5;
        best = std::min(best, Seconds(t));
    }
    const double bytes = static_cast<double>(sink.total);
    std::printf("ApplyDelta in memory: %.0f MiB out in %.3f s = %.2f GB/s\n", bytes / 1048576.0, best, bytes / best / 1e9);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "checksum") return Checksum(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "apply") return Apply(argv[2], argv[3]);
    std::fprintf(stderr, "usage: qz_engine_bench checksum FILE | apply OLD DELTA\n");
    return 1;
}
