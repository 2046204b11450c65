// INI profile files read and written the way the Windows private-profile functions do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Profiles are small; a larger file is not taken for a profile at all: every read
// finds nothing in it and every write is refused.
constexpr std::uint64_t kMaxProfileSize = 16u << 20;

// The value of key in [section] of the file, or defaultValue when the file, the
// section or the key is missing. Section and key names compare without regard to
// case; leading and trailing blanks of names and values are dropped, and one pair
// of surrounding quotes is removed from a value. The result holds at most
// bufferSize - 1 bytes, as a buffer of bufferSize characters would. Bytes are
// returned as they stand in the file (the caller knows their code page); a file
// saved as Unicode (UTF-16 or UTF-8 behind a byte-order mark) is read as its
// code page 1252 text, characters that code page lacks becoming '?'.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t bufferSize = 260);

// The value read as a decimal 32-bit number with wrap-around (text above
// 2147483647 wraps into the negative range); defaultValue when the key is missing.
std::int32_t ReadProfileInt(const std::string& path, const std::string& section, const std::string& key,
                            std::int32_t defaultValue);

// The functions below take and give names and values as the file holds them: its bytes,
// or UTF-8 for a file saved as Unicode, which a write saves whole in its own encoding
// again (a UTF-16 file stays UTF-16 throughout).

// The value of key in [section] as it stands after the equals sign, blanks around it
// dropped but quotes kept and nothing cut; false when the file, section or key is missing.
bool FindProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      std::string* rawValue);

// Every key of the file as it stands, section by section in the order of the file
// (names with their blanks dropped, bytes as they are); false when the file is missing.
struct ProfileKey {
    std::string section;
    std::string key;
};
bool ListProfileKeys(const std::string& path, std::vector<ProfileKey>* keys);

// Sets key in [section], creating file, section and key as needed. The value is
// written as it is; names or values holding a line break, a key holding '=' and a
// section holding ']' are refused (false), since they would not read back.
[[nodiscard]] bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                                      const std::string& value);

// Removes key from [section]; true also when there was nothing to remove.
[[nodiscard]] bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key);

}  // namespace platform
