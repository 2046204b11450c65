// A whole input file in memory as a list of chunks, the engine's memory hooks and the loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace delta {

// The allocator of every chunk, hash table and record-pool block of the engine.
// Process-wide; RunDeltaJob installs the runtime heap before each job. An allocate
// that returns nullptr makes the running operation fail.
struct MemoryHooks {
    void* (*allocate)(std::size_t n);
    void (*release)(void* p);
    void* (*resize)(void* p, std::size_t n);  // installed, never called
};

void SetMemoryHooks(const MemoryHooks& hooks);
// malloc, free and realloc.
void InstallHeapHooks();
void* HookAllocate(std::size_t n);
void HookRelease(void* p);

// One piece of a ChunkedFile; its bytes follow the header in the same allocation.
struct Chunk {
    Chunk* next;
    std::size_t used;
    std::size_t capacity;

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
};

// Owns its chunks. Move-only; frees everything when destroyed or released.
class ChunkedFile {
public:
    ChunkedFile() = default;
    ~ChunkedFile() { Release(); }
    ChunkedFile(ChunkedFile&& other) noexcept;
    ChunkedFile& operator=(ChunkedFile&& other) noexcept;
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // Frees what is held and starts empty with the given minimum chunk capacity.
    void Initialise(std::size_t chunkSize);
    // n bytes appended at the end (the current write chunk, or a new one of
    // capacity max(chunk size, n)); nullptr when the allocation fails.
    std::uint8_t* Reserve(std::size_t n);

    // Move the read cursor to the head (or on) and return that chunk's bytes; false at the end.
    bool FirstChunk(const std::uint8_t** data, std::size_t* size);
    bool NextChunk(const std::uint8_t** data, std::size_t* size);
    // Cursor to the byte at offset; an offset at or beyond the total size fails.
    [[nodiscard]] bool Seek(std::size_t offset);
    // Copies up to n bytes from the cursor on, across chunks; returns how many.
    std::size_t Read(std::uint8_t* buffer, std::size_t n);

    bool IsSingleChunk() const { return head_ == tail_; }
    std::size_t TotalSize() const { return totalSize_; }
    const Chunk* Head() const { return head_; }
    void Release();

private:
    Chunk* head_ = nullptr;
    Chunk* tail_ = nullptr;
    std::size_t chunkSize_ = kDefaultChunkSize;
    std::size_t totalSize_ = 0;
    std::size_t readOffset_ = 0;
    Chunk* readChunk_ = nullptr;
    Chunk* writeChunk_ = nullptr;

    static constexpr std::size_t kDefaultChunkSize = 8192;
};

// Loads the whole file as one chunk (even when empty). Fails, holding nothing,
// when the file cannot be opened or read completely, when memory runs out, or when
// it is longer than the format's 32-bit fields can describe.
[[nodiscard]] bool LoadChunkedFile(const std::string& path, ChunkedFile* file);

}  // namespace delta
