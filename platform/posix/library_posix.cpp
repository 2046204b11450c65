// Shared libraries on posix through the dynamic loader.
#include "platform/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

namespace {

thread_local std::string lastLoaderError;

}  // namespace

std::string SharedLibraryFileName(const std::string& stem) { return "lib" + stem + ".so"; }

LibraryHandle LoadSharedLibrary(const std::string& fileNameOrPath) {
    // RTLD_LOCAL keeps the library's symbols away from the next library loaded.
    void* handle = ::dlopen(fileNameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        lastLoaderError = why != nullptr ? why : "";
        SetLastError(kErrFileNotFound);
    }
    return handle;
}

void* FindEntryPoint(LibraryHandle library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return ::dlsym(library, name);
}

void FreeSharedLibrary(LibraryHandle library) {
    if (library != nullptr) ::dlclose(library);
}

ErrorCode MakeExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return kErrFileNotFound;
    // Execute wherever read is granted: r-- becomes r-x.
    const mode_t mode = st.st_mode | ((st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
    return ::chmod(path.c_str(), mode & 07777) == 0 ? kOk : kErrAccessDenied;
}

std::string LastLibraryError() { return lastLoaderError; }

}  // namespace platform
