// Shared libraries on Windows through LoadLibraryW and GetProcAddress.
#include "platform/library.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

// Loads shared libraries, finds functions in them by name and releases them, with null as the
// handle of a failed load. Lookup and release accept that null handle and do nothing with it.
std::string SharedLibraryFileName(const std::string& stem) { return stem + ".dll"; }

LibraryHandle LoadSharedLibrary(const std::string& fileNameOrPath) {
    HMODULE module = ::LoadLibraryW(Widen(fileNameOrPath).c_str());
    // The system's code is read right after the failed load, before another call can replace it.
    if (module == nullptr) SetLastError(static_cast<ErrorCode>(::GetLastError()));
    return reinterpret_cast<LibraryHandle>(module);
}

void* FindEntryPoint(LibraryHandle library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeSharedLibrary(LibraryHandle library) {
    if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

ErrorCode MakeExecutable(const std::string&) { return kOk; }

std::string LastLibraryError() { return ErrorText(LastError()); }

}  // namespace platform
