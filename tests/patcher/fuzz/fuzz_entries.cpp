// The fuzzed properties of the trailer reader, the member reader and the script reader.
#include "fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "package/script.h"
#include "package/trailer.h"
#include "patcher/member_reader.h"

namespace qzfuzz {

namespace {

// Hands out the fuzzed bytes front to back, once. Read fills what is left, so with 10 bytes, 8 of
// them consumed, a request for 4 sets *got to 2. At the end it still returns true, with *got 0, so
// no read here fails.
class Source : public patcher::ByteSource {
public:
    Source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) override {
        *got = n < size_ - pos_ ? n : size_ - pos_;
        for (std::size_t i = 0; i < *got; ++i) buffer[i] = data_[pos_ + i];
        pos_ += *got;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    // Stays at or below size_, because Read adds at most size_ - pos_; past it, that unsigned
    // subtraction would wrap.
    std::size_t pos_ = 0;
};

// Counts the output; a bomb stops at a bound instead of filling the memory.
class Sink : public patcher::ByteSink {
public:
    bool Write(const unsigned char*, std::size_t n) override {
        // One oversized write breaks the property, and abort makes the fuzzer report it as a
        // crash; passing the total below only returns false.
        if (n > patcher::kOutputBufferSize) std::abort();
        total_ += n;
        return total_ <= (64u << 20);
    }

private:
    std::size_t total_ = 0;
};

// The fuzzed bytes as a whole file.
class Memory : public package::RandomAccess {
public:
    Memory(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t n) override {
        // All or nothing, unlike Source. The offset is tested first so that size_ - offset cannot
        // wrap, and offset + n is never formed, as it could overflow. Of 10 bytes, offset 8 with n
        // 3 is refused, offset 10 with n 0 passes.
        if (offset > size_ || n > size_ - offset) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = data_[offset + i];
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

class Quiet : public patcher::ReaderNotices {
public:
    void Warn(const std::string&) override {}
};

// The process id keeps fuzzers running side by side off each other's file. An empty TMPDIR counts
// as unset.
std::string ScratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qz_fuzz_script_" + std::to_string(getpid()) + ".ini";
}

}  // namespace

int Trailer(const std::uint8_t* data, std::size_t size) {
    package::PackageTrailer t;
    const package::TrailerResult r = package::DecodePackageTrailer(data, size, &t);
    // Refusing is fine for any input; accepting fewer bytes than a trailer has is not.
    if (r == package::TrailerResult::kOk && size < package::kTrailerSize) std::abort();
    // The same bytes as a whole file, perhaps a signed PE image: the payload never ends past it.
    Memory file(data, size);
    std::uint64_t end = 0;
    if (package::FindPayloadEnd(file, size, &end) == package::PayloadEnd::kFound && end > size) std::abort();
    if (package::LocatePackageTrailer(file, size, &t) == package::TrailerResult::kOk && size < package::kTrailerSize)
        std::abort();
    return 0;
}

// The result is dropped: the property is that the call returns and that Sink does not abort.
int Member(const std::uint8_t* data, std::size_t size) {
    Source source(data, size);
    Sink sink;
    Quiet quiet;
    std::string diagnostics;
    (void)patcher::ReadMember(source, sink, quiet, &diagnostics);
    return 0;
}

int Script(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    // Without a scratch file there is nothing to test, which is no finding.
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the bytes, so it must come before the reader gets the path.
    std::fclose(f);
    const package::PatchScriptReader reader(path);
    for (const char* key : {package::kKeyInstallDir, package::kKeyType, package::kKeyFileName, package::kKeyFixPath,
                            package::kKeyReg, package::kKeyOldCrc}) {
        // One place of the buffer is left out of the allowed length, which gives the 259 bytes the
        // header promises.
        if (reader.Text(key).size() > package::kScriptValueBuffer - 1) std::abort();
    }
    (void)reader.Number(package::kKeyNewCrc);
    for (int n = 0; n < package::kMessageCount; ++n)
        if (reader.Message(n).size() > package::kScriptValueBuffer - 1) std::abort();
    // An abort above skips this, so the script that failed stays on disk.
    std::remove(path.c_str());
    return 0;
}

}  // namespace qzfuzz
