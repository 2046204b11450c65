// Windows code page 1252 <-> UTF-8: the system's texts are CP1252 on disk and UTF-8 in memory.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The code point of one CP1252 byte (the five bytes the code page leaves undefined stand for
// the C1 controls of their number, as Windows takes them).
std::uint32_t Cp1252CodePoint(char byte);
std::string Cp1252ToUtf8(const std::string& cp1252);
// Characters that CP1252 cannot hold become '?'. Invalid UTF-8 bytes are taken
// as CP1252 bytes, so text that was never UTF-8 passes through unchanged.
std::string Utf8ToCp1252(const std::string& utf8);
// UTF-16 code units, two bytes each in the given order, as UTF-8. A lone
// surrogate becomes U+FFFD; an odd last byte is dropped.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian);
// UTF-8 as UTF-16 code units, two bytes each in the given order. Invalid UTF-8 bytes
// are taken as CP1252 bytes, as Utf8ToCp1252 takes them.
std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian);

}  // namespace platform
