// Chunked files, the memory hooks and the file loader.
#include "delta/chunked_file.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "delta/format.h"
#include "platform/file.h"

namespace delta {

namespace {

// One table for the whole process, without a lock. A block must go back to the allocator it came
// from, so change the hooks only while no blocks are held.
MemoryHooks gHooks = {std::malloc, std::free, std::realloc};

}  // namespace

void SetMemoryHooks(const MemoryHooks& hooks) { gHooks = hooks; }
void InstallHeapHooks() { gHooks = MemoryHooks{std::malloc, std::free, std::realloc}; }
void* HookAllocate(std::size_t n) { return gHooks.allocate(n); }
void HookRelease(void* p) {
    if (p) gHooks.release(p);
}

// The member initialisers have already made this object empty, so the Release inside the
// assignment finds nothing to free.
ChunkedFile::ChunkedFile(ChunkedFile&& other) noexcept { *this = std::move(other); }

ChunkedFile& ChunkedFile::operator=(ChunkedFile&& other) noexcept {
    if (this != &other) {
        Release();
        // Only the list pointers change hands. The chunks stay where they are, so pointers into
        // their bytes remain valid, and the other object is left empty but usable.
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        chunkSize_ = other.chunkSize_;
        totalSize_ = std::exchange(other.totalSize_, 0);
        readOffset_ = std::exchange(other.readOffset_, 0);
        readChunk_ = std::exchange(other.readChunk_, nullptr);
        writeChunk_ = std::exchange(other.writeChunk_, nullptr);
    }
    return *this;
}

void ChunkedFile::Initialise(std::size_t chunkSize) {
    Release();
    chunkSize_ = chunkSize;
}

std::uint8_t* ChunkedFile::Reserve(std::size_t n) {
    // Comparing against the space left cannot wrap, because used never exceeds capacity. With 8000
    // of 8192 bytes used, a request for 100 fits here; one for 200 opens a new chunk and the 192
    // spare bytes stay unused.
    if (writeChunk_ && writeChunk_->capacity - writeChunk_->used >= n) {
        std::uint8_t* at = writeChunk_->Data() + writeChunk_->used;
        writeChunk_->used += n;
        totalSize_ += n;
        return at;
    }
    const std::size_t capacity = n > chunkSize_ ? n : chunkSize_;
    // Guards the header addition below against wrapping to a tiny allocation.
    if (capacity > SIZE_MAX - sizeof(Chunk)) return nullptr;
    auto* chunk = static_cast<Chunk*>(HookAllocate(sizeof(Chunk) + capacity));
    if (!chunk) return nullptr;
    chunk->next = nullptr;
    // The bytes count as used at once, though they are uninitialised until the caller fills them.
    chunk->used = n;
    chunk->capacity = capacity;
    if (tail_) {
        tail_->next = chunk;
    } else {
        head_ = chunk;
    }
    tail_ = chunk;
    writeChunk_ = chunk;
    totalSize_ += n;
    return chunk->Data();
}

bool ChunkedFile::FirstChunk(const std::uint8_t** data, std::size_t* size) {
    readChunk_ = head_;
    readOffset_ = 0;
    if (!readChunk_) return false;
    *data = readChunk_->Data();
    *size = readChunk_->used;
    return true;
}

bool ChunkedFile::NextChunk(const std::uint8_t** data, std::size_t* size) {
    if (readChunk_) readChunk_ = readChunk_->next;
    readOffset_ = 0;
    if (!readChunk_) return false;
    *data = readChunk_->Data();
    *size = readChunk_->used;
    return true;
}

bool ChunkedFile::Seek(std::size_t offset) {
    // A failed seek leaves the read cursor where it was. In an empty file even offset 0 fails.
    if (offset >= totalSize_) return false;
    Chunk* chunk = head_;
    // With chunks of 100 and 50 used bytes, offset 120 becomes 20 in the second; offset 100
    // becomes its byte 0.
    while (chunk && offset >= chunk->used) {
        offset -= chunk->used;
        chunk = chunk->next;
    }
    if (!chunk) return false;
    readChunk_ = chunk;
    readOffset_ = offset;
    return true;
}

std::size_t ChunkedFile::Read(std::uint8_t* buffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n && readChunk_) {
        const std::size_t left = readChunk_->used - readOffset_;
        // A finished or empty chunk is stepped over here; after the last one the cursor is null
        // and the count comes back short.
        if (left == 0) {
            readChunk_ = readChunk_->next;
            readOffset_ = 0;
            continue;
        }
        const std::size_t take = left < n - done ? left : n - done;
        std::memcpy(buffer + done, readChunk_->Data() + readOffset_, take);
        readOffset_ += take;
        done += take;
    }
    return done;
}

void ChunkedFile::Release() {
    Chunk* chunk = head_;
    while (chunk) {
        // The link lives inside the block being freed, so it is read first.
        Chunk* next = chunk->next;
        HookRelease(chunk);
        chunk = next;
    }
    head_ = tail_ = readChunk_ = writeChunk_ = nullptr;
    totalSize_ = 0;
    readOffset_ = 0;
}

bool LoadChunkedFile(const std::string& path, ChunkedFile* file) {
    file->Initialise(kLoadChunkSize);
    platform::File in;
    if (in.Open(path, platform::File::Mode::Read) != platform::kOk) return false;
    std::uint64_t length = 0;
    if (in.SeekToEnd() != platform::kOk || in.Position(&length) != platform::kOk || in.Seek(0) != platform::kOk)
        return false;
    if (length > kMaxFileSize || length > SIZE_MAX) return false;
    const auto n = static_cast<std::size_t>(length);
    // Initialise left no write chunk, so this single Reserve makes exactly one chunk, even for a
    // length of 0.
    std::uint8_t* bytes = file->Reserve(n);
    if (!bytes) return false;
    // One read of the whole length; the platform layer loops over short system reads.
    std::size_t got = 0;
    while (got < n) {
        std::size_t part = 0;
        // A read of 0 bytes before the full length also fails, since the chunk already counts all
        // n bytes as used.
        if (in.Read(bytes + got, n - got, &part) != platform::kOk || part == 0) {
            file->Release();
            return false;
        }
        got += part;
    }
    return true;
}

}  // namespace delta
