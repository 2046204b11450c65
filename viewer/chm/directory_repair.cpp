// Reading the ITSF header, the ITSP directory header and PMGL listing chunks, bounds-checked.
//
// ITSF header: "ITSF", version (3), header length, ..., at 0x48 the directory's offset and
// length (64-bit each; version 2 files have them at the same place). ITSP header at the
// directory's start: "ITSP", version, header length (0x54), ..., chunk size at 0x10, first
// listing chunk ("index_head") at 0x20, number of chunks at 0x2C. A PMGL chunk: "PMGL", free
// space at its end (u32), unused (u32), previous chunk (i32, -1 for the first), next chunk
// (i32); entries from byte 20 up to chunk size minus free space: name length (ENCINT), name,
// content section, offset and length (ENCINT each).
#include "viewer/chm/directory_repair.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/byte_cursor.h"
#include "platform/file.h"  // ReadFileStart
#include "platform/text.h"

namespace viewer {
namespace {

// A directory larger than this is not one a help file has.
constexpr std::uint64_t kMaxDirectoryBytes = 256u << 20;
constexpr std::uint32_t kMinChunkBytes = 32;
constexpr std::uint32_t kMaxChunkBytes = 1u << 20;
// The compressed section's blocks are LZX frames, 32 KiB in every help file.
constexpr std::uint64_t kLzxFrameBytes = 0x8000;

// A cursor over bytes, placed at offset at (failed when at lies past their end).
platform::ByteCursor CursorAt(std::string_view bytes, std::size_t at) {
    platform::ByteCursor cursor(bytes);
    cursor.Seek(at);
    return cursor;
}

struct Chunk {
    std::int32_t prev = -1, next = -1;
    std::string_view entries;
    bool listing = false;
};

Chunk ReadChunk(std::string_view dir, std::uint32_t headerLength, std::uint32_t chunkSize, std::uint32_t index) {
    Chunk c;
    const std::uint64_t start = headerLength + static_cast<std::uint64_t>(index) * chunkSize;
    if (start + chunkSize > dir.size()) return c;
    const std::string_view chunk = dir.substr(static_cast<std::size_t>(start), chunkSize);
    if (chunk.substr(0, 4) != "PMGL") return c;
    platform::ByteCursor h = CursorAt(chunk, 4);
    const std::uint32_t freeSpace = h.U32();
    (void)h.U32();
    c.prev = static_cast<std::int32_t>(h.U32());
    c.next = static_cast<std::int32_t>(h.U32());
    if (!h.ok() || freeSpace > chunkSize - 20) return c;
    c.entries = chunk.substr(20, chunkSize - 20 - freeSpace);
    c.listing = true;
    return c;
}

// The file's bytes up to the directory's end (all the checks here need).
bool ReadHeaderAndDirectory(const std::string& path, std::string* bytes) {
    std::string head;
    if (platform::ReadFileStart(path, 0x58, &head) != platform::kOk || head.size() < 0x58) return false;
    platform::ByteCursor header = CursorAt(head, 0x48);
    const std::uint64_t dirOffset = header.U64();
    const std::uint64_t dirLength = header.U64();
    if (head.substr(0, 4) != "ITSF" || !header.ok() || dirLength > kMaxDirectoryBytes || dirOffset > kMaxDirectoryBytes)
        return false;
    return platform::ReadFileStart(path, dirOffset + dirLength, bytes) == platform::kOk;
}

struct Directory {
    std::string_view dir;
    std::uint32_t headerLength = 0, chunkSize = 0, chunks = 0;
    std::uint32_t fit = 0;  // chunks the directory's bytes hold, whatever the header counts
    std::int32_t root = -1, head = -1;
};

bool ParseDirectory(std::string_view file, Directory* d) {
    if (file.substr(0, 4) != "ITSF") return false;
    platform::ByteCursor header = CursorAt(file, 0x48);
    const std::uint64_t dirOffset = header.U64();
    const std::uint64_t dirLength = header.U64();
    if (!header.ok() || dirLength > kMaxDirectoryBytes || dirOffset > file.size() || dirLength > file.size() - dirOffset)
        return false;
    d->dir = file.substr(static_cast<std::size_t>(dirOffset), static_cast<std::size_t>(dirLength));
    if (d->dir.substr(0, 4) != "ITSP") return false;
    platform::ByteCursor itsp = CursorAt(d->dir, 8);
    d->headerLength = itsp.U32();
    (void)itsp.U32();
    d->chunkSize = itsp.U32();
    platform::ByteCursor at1c = CursorAt(d->dir, 0x1C);
    d->root = static_cast<std::int32_t>(at1c.U32());
    d->head = static_cast<std::int32_t>(at1c.U32());
    platform::ByteCursor at2c = CursorAt(d->dir, 0x2C);
    d->chunks = at2c.U32();
    // chmlib reserves one chunk's size for every directory look-up: it must be a chunk the
    // directory holds (4 KiB in the files help compilers write).
    if (!itsp.ok() || !at1c.ok() || !at2c.ok() || d->chunkSize < kMinChunkBytes || d->chunkSize > kMaxChunkBytes ||
        d->headerLength > d->dir.size() || d->chunkSize > d->dir.size() - d->headerLength)
        return false;
    d->fit = static_cast<std::uint32_t>((d->dir.size() - d->headerLength) / d->chunkSize);
    if (d->chunks > d->fit) d->chunks = d->fit;
    return true;
}

// The chunk's bytes when it lies inside the directory.
std::string_view ChunkBytes(const Directory& d, std::int64_t index) {
    if (index < 0) return {};
    const std::uint64_t start = d.headerLength + static_cast<std::uint64_t>(index) * d.chunkSize;
    if (start > d.dir.size() || d.chunkSize > d.dir.size() - start) return {};
    return d.dir.substr(static_cast<std::size_t>(start), d.chunkSize);
}

}  // namespace

bool DirectoryIsSound(std::string_view file) {
    Directory d;
    // Not a help file at all: chmlib refuses it itself. A help file whose directory header
    // cannot be read whole (cut short, or lengths past the file's end) is refused here.
    if (file.substr(0, 4) != "ITSF") return true;
    if (!ParseDirectory(file, &d)) return false;
    // The listing chain from the head: no chunk twice.
    std::vector<char> seen(d.chunks, 0);
    for (std::int64_t index = d.head; index >= 0;) {
        // chmlib would read a chunk beyond the directory from wherever it falls in the file.
        if (static_cast<std::uint64_t>(index) >= seen.size()) return false;
        if (seen[static_cast<std::size_t>(index)]) return false;
        seen[static_cast<std::size_t>(index)] = 1;
        const std::string_view chunk = ChunkBytes(d, index);
        if (chunk.substr(0, 4) != "PMGL") return true;
        platform::ByteCursor h = CursorAt(chunk, 16);
        index = static_cast<std::int32_t>(h.U32());
    }
    // The index tree from the root: depth-first, a chunk met again on the current path is a circle.
    if (d.root < 0) return true;
    std::vector<char> state(seen.size(), 0);  // 0 new, 1 on the path, 2 done
    struct Frame {
        std::int64_t chunk;
        std::vector<std::int64_t> children;
        std::size_t next = 0;
    };
    auto childrenOf = [&d](std::int64_t index) {
        std::vector<std::int64_t> out;
        const std::string_view chunk = ChunkBytes(d, index);
        if (chunk.substr(0, 4) != "PMGI") return out;
        platform::ByteCursor h = CursorAt(chunk, 4);
        const std::uint32_t freeSpace = h.U32();
        if (!h.ok() || freeSpace > d.chunkSize - 8) return out;
        const std::string_view entries = chunk.substr(8, d.chunkSize - 8 - freeSpace);
        platform::ByteCursor e = CursorAt(entries, 0);
        while (e.ok() && e.Position() < entries.size()) {
            const std::uint64_t length = e.EncInt();
            (void)e.Take(length);
            const std::uint64_t child = e.EncInt();
            if (e.ok()) out.push_back(static_cast<std::int64_t>(child));
        }
        return out;
    };
    if (static_cast<std::uint64_t>(d.root) >= state.size()) return false;
    std::vector<Frame> stack;
    stack.push_back({d.root, childrenOf(d.root)});
    state[static_cast<std::size_t>(d.root)] = 1;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children.size()) {
            state[static_cast<std::size_t>(top.chunk)] = 2;
            stack.pop_back();
            continue;
        }
        const std::int64_t child = top.children[top.next++];
        if (child < 0 || static_cast<std::uint64_t>(child) >= state.size()) return false;
        if (state[static_cast<std::size_t>(child)] == 1) return false;
        if (state[static_cast<std::size_t>(child)] == 2) continue;
        state[static_cast<std::size_t>(child)] = 1;
        stack.push_back({child, childrenOf(child)});
    }
    return true;
}

namespace {

struct Entry {
    std::uint64_t section = 0, offset = 0, length = 0;
};

enum class Lookup { Found, Missing, Damaged };

// A directory entry by name (compared without regard to case, as chmlib does), found in any
// listing chunk. chmlib reads an entry's numbers past the end of the entry area when they run
// on, so they are read from the whole chunk here; an entry of that name whose numbers run past
// the chunk itself is damage.
Lookup FindEntry(const Directory& d, std::string_view kName, Entry* found) {
    // Every chunk the directory holds: chmlib's index finds entries regardless of the count.
    for (std::uint32_t index = 0; index < d.fit; ++index) {
        const std::string_view chunk = ChunkBytes(d, index);
        if (chunk.substr(0, 4) != "PMGL") continue;
        platform::ByteCursor h = CursorAt(chunk, 4);
        const std::uint32_t freeSpace = h.U32();
        if (!h.ok() || freeSpace > d.chunkSize - 20) continue;
        const std::size_t entriesEnd = d.chunkSize - freeSpace;
        platform::ByteCursor e = CursorAt(chunk, 20);
        while (e.ok() && e.Position() < entriesEnd) {
            const std::string_view name = e.Take(e.EncInt());
            const std::uint64_t section = e.EncInt();
            const std::uint64_t at = e.EncInt();
            const std::uint64_t n = e.EncInt();
            if (!platform::SameFoldedPath(std::string(name), std::string(kName))) continue;
            if (!e.ok()) return Lookup::Damaged;
            *found = {section, at, n};
            return Lookup::Found;
        }
    }
    return Lookup::Missing;
}

}  // namespace

bool ControlDataIsSound(std::string_view bytes) {
    // chmlib takes 24 or 28 bytes; version 2 counts window and reset interval in 32 KiB units.
    if (bytes.size() != 0x18 && bytes.size() != 0x1C) return false;
    platform::ByteCursor c = CursorAt(bytes, 0);
    (void)c.U32();
    const std::string_view signature = c.Take(4);
    const std::uint32_t version = c.U32();
    std::uint32_t resetInterval = c.U32();
    std::uint32_t windowSize = c.U32();
    const std::uint32_t windowsPerReset = c.U32();
    if (!c.ok() || signature != "LZXC") return false;
    if (version == 2) {
        resetInterval *= 0x8000u;  // wraps as chmlib's own arithmetic does
        windowSize *= 0x8000u;
    }
    if (windowSize < 2 || resetInterval == 0 || resetInterval % (windowSize / 2) != 0) return false;
    // The LZX decoder takes the window from the lowest set bit and refuses anything but 2^15 to
    // 2^21; chmlib would go on with no decoder at all.
    int lowest = 0;
    while (!(windowSize & (1u << lowest))) ++lowest;
    if (lowest < 15 || lowest > 21) return false;
    // chmlib later divides block numbers by this count.
    return resetInterval / (windowSize / 2) * windowsPerReset != 0;
}

bool DirectoryIsSound(const std::string& path) {
    std::string bytes;
    std::ifstream in(path, std::ios::binary);
    if (!ReadHeaderAndDirectory(path, &bytes)) {
        // Unreadable, or an "ITSF" file whose header is damaged.
        char magic[4] = {};
        return !(in.read(magic, 4) && std::string_view(magic, 4) == "ITSF");
    }
    if (!DirectoryIsSound(std::string_view(bytes))) return false;
    Directory d;
    if (!ParseDirectory(bytes, &d)) return false;
    platform::ByteCursor header = CursorAt(bytes, 0x08);
    const std::uint32_t headerLength = header.U32();
    platform::ByteCursor content = CursorAt(bytes, 0x58);
    std::uint64_t dataOffset = content.U64();
    if (headerLength < 0x60 || !content.ok()) {
        // Version 2 headers have no field for it: the content follows the directory.
        platform::ByteCursor dir = CursorAt(bytes, 0x48);
        dataOffset = dir.U64() + dir.U64();
    }
    auto readContent = [&in, dataOffset](const Entry& entry, std::size_t n, std::string* out) {
        if (entry.section != 0 || entry.length < n || dataOffset > (1ull << 40) || entry.offset > (1ull << 40))
            return false;
        out->assign(n, '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(dataOffset + entry.offset));
        return static_cast<bool>(in.read(&(*out)[0], static_cast<std::streamsize>(n)));
    };
    // chmlib divides by the LZX window it reads from the control data, even when it has found
    // that data unusable: a damaged one must not reach it.
    Entry control;
    const Lookup controlLookup = FindEntry(d, "::DataSpace/Storage/MSCompressed/ControlData", &control);
    if (controlLookup == Lookup::Damaged) return false;
    if (controlLookup == Lookup::Found) {
        std::string bytesOfControl;
        if (control.length > 0x1C || !readContent(control, static_cast<std::size_t>(control.length), &bytesOfControl) ||
            !ControlDataIsSound(bytesOfControl))
            return false;
    }
    // The reset table gives the compressed block length that chmlib divides by and reserves
    // per cached block; it must lie uncompressed in section 0 (chmlib reads it before it can
    // decompress anything) and name the LZX frame size.
    Entry reset;
    const Lookup resetLookup =
        FindEntry(d, "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
                     "InstanceData/ResetTable",
                  &reset);
    if (resetLookup == Lookup::Damaged) return false;
    if (resetLookup == Lookup::Found) {
        std::string table;
        if (!readContent(reset, 0x28, &table)) return false;
        platform::ByteCursor blockLength = CursorAt(table, 0x20);
        const std::uint64_t length = blockLength.U64();
        if (!blockLength.ok() || length != kLzxFrameBytes) return false;
    }
    return true;
}

std::vector<std::string> ListingChunksBeforeHead(std::string_view file) {
    std::vector<std::string> names;
    if (file.substr(0, 4) != "ITSF") return names;
    platform::ByteCursor header = CursorAt(file, 0x48);
    const std::uint64_t dirOffset = header.U64();
    const std::uint64_t dirLength = header.U64();
    if (!header.ok() || dirLength > kMaxDirectoryBytes || dirOffset > file.size() || dirLength > file.size() - dirOffset)
        return names;
    const std::string_view dir = file.substr(static_cast<std::size_t>(dirOffset), static_cast<std::size_t>(dirLength));
    if (dir.substr(0, 4) != "ITSP") return names;
    platform::ByteCursor itsp = CursorAt(dir, 8);
    const std::uint32_t headerLength = itsp.U32();
    (void)itsp.U32();
    const std::uint32_t chunkSize = itsp.U32();
    platform::ByteCursor at20 = CursorAt(dir, 0x20);
    const auto head = static_cast<std::int32_t>(at20.U32());
    platform::ByteCursor at2c = CursorAt(dir, 0x2C);
    std::uint32_t chunks = at2c.U32();
    if (!itsp.ok() || !at20.ok() || !at2c.ok() || chunkSize < kMinChunkBytes || headerLength > dir.size())
        return names;
    // No more chunks than the directory holds, whatever the header says.
    const std::uint64_t fit = (dir.size() - headerLength) / chunkSize;
    if (chunks > fit) chunks = static_cast<std::uint32_t>(fit);
    if (head <= 0 || static_cast<std::uint32_t>(head) >= chunks) return names;
    // Walk back from the named head to the real first chunk, then forward up to the head.
    Chunk c = ReadChunk(dir, headerLength, chunkSize, static_cast<std::uint32_t>(head));
    std::int32_t first = head;
    for (std::uint32_t steps = 0; c.listing && c.prev >= 0 && steps < chunks; ++steps) {
        first = c.prev;
        c = ReadChunk(dir, headerLength, chunkSize, static_cast<std::uint32_t>(first));
    }
    if (first == head || !c.listing) return names;
    for (std::int32_t index = first, steps = 0; index >= 0 && index != head && steps < static_cast<std::int32_t>(chunks);
         ++steps) {
        const Chunk chunk = ReadChunk(dir, headerLength, chunkSize, static_cast<std::uint32_t>(index));
        if (!chunk.listing) break;
        platform::ByteCursor e = CursorAt(chunk.entries, 0);
        while (e.ok() && e.Position() < chunk.entries.size()) {
            const std::uint64_t length = e.EncInt();
            const std::string_view name = e.Take(length);
            (void)e.EncInt();
            (void)e.EncInt();
            (void)e.EncInt();
            if (e.ok()) names.emplace_back(name);
        }
        index = chunk.next;
    }
    return names;
}

std::vector<std::string> ListingChunksBeforeHead(const std::string& path) {
    std::string bytes;
    if (!ReadHeaderAndDirectory(path, &bytes)) return {};
    return ListingChunksBeforeHead(std::string_view(bytes));
}

}  // namespace viewer
