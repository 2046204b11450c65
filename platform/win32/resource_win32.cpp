// Program resources on Windows: the resource section of the running program file.
#include "platform/resource.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

bool FindModuleResource(const std::string& type, int id, ResourceBytes* out) {
    // The program file's own module; its resources stay mapped for the life of the process.
    if (id < 0 || id > 0xFFFF) return false;
    const std::wstring wideType = Widen(type);
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), wideType.c_str());
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return false;
    out->data = static_cast<const std::uint8_t*>(bytes);
    out->size = SizeofResource(nullptr, found);
    return true;
}

}  // namespace platform
