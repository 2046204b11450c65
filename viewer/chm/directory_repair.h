// The names chmlib's directory walk misses: listing chunks in front of the one the header calls first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// Help compilers that write the header's first listing chunk (index_head) one too far (chmcmd
// does so once the directory needs a second chunk) leave the chunks before it out of chmlib's
// walk. This reads those chunks' names, in directory order; empty when the header is right or
// the file cannot be read. Every length and offset is checked against the file.
std::vector<std::string> ListingChunksBeforeHead(const std::string& path);
// The same over the file's bytes.
std::vector<std::string> ListingChunksBeforeHead(std::string_view file);

// False when the directory would send chmlib round in circles: a listing chunk whose chain of
// next chunks comes back to itself, or an index chunk that leads back to one above it. chmlib
// follows those links without a limit, so such a file would hang the viewer. A file that is
// no help file at all passes (chmlib refuses it itself).
// The path form also checks the LZX control data and reset table, which chmlib divides by and
// allocates from while opening.
bool DirectoryIsSound(const std::string& path);
// The control data's 24 or 28 bytes as chmlib needs them: "LZXC", an LZX window of 2^15 to
// 2^21 bytes, a reset interval that is a multiple of half the window, a non-zero block count.
bool ControlDataIsSound(std::string_view bytes);
bool DirectoryIsSound(std::string_view file);

}  // namespace viewer
