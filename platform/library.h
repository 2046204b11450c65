// Shared libraries loaded at run time: load by file name, look up entry points by name, free.
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {

// An opaque handle of a loaded library; nullptr is "none".
using LibraryHandle = void*;

// The platform's file name of a library with the given stem: "QzUtil" gives
// "QzUtil.dll" on Windows and "libQzUtil.so" on posix.
std::string SharedLibraryFileName(const std::string& stem);

// Loads the library. A bare file name goes through the platform's search order
// (on Windows the program's folder first, on posix the loader's path); a path is
// taken as it is. nullptr on failure, with LastError() set.
[[nodiscard]] LibraryHandle LoadSharedLibrary(const std::string& fileNameOrPath);

// The address of the exported function, or nullptr when the library has none of that name.
[[nodiscard]] void* FindEntryPoint(LibraryHandle library, const char* name);

// Frees a library loaded by LoadSharedLibrary; nullptr is ignored.
void FreeSharedLibrary(LibraryHandle library);

// Lets the file be started as a program: the execute permission on posix (as far
// as the read permissions go), nothing on Windows, where the name decides.
[[nodiscard]] ErrorCode MakeExecutable(const std::string& path);

// The loader's description of the last failure of LoadSharedLibrary (UTF-8), for logs.
std::string LastLibraryError();

}  // namespace platform
