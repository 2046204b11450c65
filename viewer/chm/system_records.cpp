// The "/#SYSTEM" object: a version, then records of a 16-bit code, a 16-bit length and the data.
#include "viewer/chm/system_records.h"

#include "platform/byte_cursor.h"
#include "viewer/chm/help_file.h"

namespace viewer {
namespace {

// Record codes of "/#SYSTEM" (part of the format), each record a zero-terminated text.
constexpr std::uint16_t kSystemContentsFile = 0;
constexpr std::uint16_t kSystemIndexFile = 1;
constexpr std::uint16_t kSystemDefaultTopic = 2;
constexpr std::uint16_t kSystemTitle = 3;

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// The object a recorded name stands for: rooted, up to its terminating zero.
std::string Rooted(std::string_view recorded) {
    recorded = UpToZero(recorded);
    if (recorded.empty()) return {};
    return recorded.front() == '/' ? std::string(recorded) : "/" + std::string(recorded);
}

}  // namespace

SystemRecords ReadSystemRecords(const HelpFile& file) {
    SystemRecords found;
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
        else if (code == kSystemDefaultTopic && found.defaultTopic.empty()) found.defaultTopic = Rooted(data);
        else if (code == kSystemTitle && found.title.empty()) found.title = std::string(UpToZero(data));
    }
    return found;
}

}  // namespace viewer
