// The "/#SYSTEM" object: a version, then records of a 16-bit code, a 16-bit length and the data.
#include "viewer/chm/sitemap_files.h"

#include "platform/byte_cursor.h"
#include "viewer/chm/help_file.h"

namespace viewer {
namespace {

// Record codes of "/#SYSTEM" (part of the format): the contents file and the index file, each
// a zero-terminated name.
constexpr std::uint16_t kSystemContentsFile = 0;
constexpr std::uint16_t kSystemIndexFile = 1;

// The object a recorded name stands for: rooted, up to its terminating zero.
std::string Rooted(std::string_view recorded) {
    const std::size_t zero = recorded.find('\0');
    if (zero != std::string_view::npos) recorded = recorded.substr(0, zero);
    if (recorded.empty()) return {};
    return recorded.front() == '/' ? std::string(recorded) : "/" + std::string(recorded);
}

}  // namespace

SitemapFiles FindSitemapFiles(const HelpFile& file) {
    SitemapFiles found;
    std::string system;
    if (!file.ReadObject("/#SYSTEM", &system)) return found;
    platform::ByteCursor in(system);
    in.Skip(4);  // the version
    while (in.ok() && in.Remaining() >= 4) {
        const std::uint16_t code = in.U16();
        const std::string_view data = in.Take(in.U16());
        if (!in.ok()) break;
        if (code == kSystemContentsFile && found.contents.empty()) found.contents = Rooted(data);
        else if (code == kSystemIndexFile && found.index.empty()) found.index = Rooted(data);
    }
    return found;
}

}  // namespace viewer
