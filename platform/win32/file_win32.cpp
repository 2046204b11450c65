// Files and folders through the wide Win32 API.
#include "platform/file.h"

#include <windows.h>

#include "platform/replace_impl.h"  // MoveByCopy
#include "platform/text.h"          // SameFoldedPath
#include "platform/win32/wide.h"

namespace platform {

namespace {

// Paths are widened for each Win32 call, and failures come back as an ErrorCode or an empty, false
// or zero result. Fail reads the thread's last error, so it has to run straight after the failing
// call, before another call can change it; FailWith serves failures this code detects itself. A
// File owns one handle, with -1 for closed: Open drops the previous handle and sets the new one
// only after its checks, and reading, writing and seeking use it without testing that it is open.
ErrorCode Fail() {
    const DWORD e = ::GetLastError();
    // A failed call that left no error code must still count as a failure, so zero becomes
    // kErrGeneric.
    return e ? static_cast<ErrorCode>(e) : kErrGeneric;
}

// Stores the code as the thread's last error too, so that LastError agrees with the returned
// value.
ErrorCode FailWith(ErrorCode code) {
    ::SetLastError(code);
    return code;
}

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string FolderQuery(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = query(buffer, MAX_PATH);
    // On success n is the length without the terminator; for a buffer that is too small it is the
    // size needed, so a larger n means the buffer holds no usable path.
    if (n == 0 || n > MAX_PATH) return std::string();
    return WithTrailingSeparator(Narrow(buffer, n));
}

}  // namespace

ErrorCode LastError() { return static_cast<ErrorCode>(::GetLastError()); }
void SetLastError(ErrorCode code) { ::SetLastError(code); }

std::string ErrorText(ErrorCode code) {
    if (code == kOk) return std::string();
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below. Ignoring inserts matters because messages with placeholders such as %1 get
    // no arguments here.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (n == 0 || !text) return "Fehler " + std::to_string(code);
    std::string out = Narrow(text, n);
    LocalFree(text);
    return out;
}

char PathSeparator() { return '\\'; }
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
bool SamePath(const std::string& a, const std::string& b) { return SameFoldedPath(a, b); }

// A failed call leaves the File closed, even if it was open before. Deletion is not shared in any
// mode, so others cannot delete or rename the file while it is open.
ErrorCode File::Open(const std::string& path, Mode mode) {
    Close();
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
    case Mode::Read:
        access = GENERIC_READ;
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
        break;
    case Mode::Write: break;
    // OPEN_ALWAYS keeps the content of an existing file, while CREATE_ALWAYS empties it and
    // CREATE_NEW fails on it.
    case Mode::ReadWriteCreate: disposition = OPEN_ALWAYS; break;
    case Mode::CreateAlways: disposition = CREATE_ALWAYS; break;
    case Mode::CreateNew:
    case Mode::CreatePrivate: disposition = CREATE_NEW; break;  // the user's own folders are private already
    case Mode::ExclusiveWrite:
        access = GENERIC_WRITE;
        // With no sharing, the open fails while another handle to the file is open for reading or
        // writing, and it locks others out until Close.
        share = 0;
        break;
    }
    // Windows refuses write access to a read-only file; Wine running as root may not.
    if ((mode == Mode::Write || mode == Mode::ExclusiveWrite) && IsReadOnly(path)) return FailWith(kErrAccessDenied);
    HANDLE h = CreateFileW(Widen(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail();
    // Only files on a disk: a device (NUL, CON, COM1) or pipe would never end, and a
    // folder (which Windows itself refuses, though not every emulation does) is no file.
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    if (!disk || !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Closing comes before FailWith so that CloseHandle cannot disturb the last error set
        // there.
        CloseHandle(h);
        return FailWith(disk ? kErrAccessDenied : kErrInvalidFunction);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return kOk;
}

void File::Close() {
    if (handle_ != -1) CloseHandle(H(handle_));
    handle_ = -1;
}

bool File::IsOpen() const { return handle_ != -1; }

ErrorCode File::Read(void* buffer, std::size_t n, std::size_t* got) {
    *got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // ReadFile counts in a DWORD, so large requests go in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls. The end of the file is no error; the caller sees it as *got below n.
    // After a failure *got still counts the bytes already read.
    while (*got < n) {
        const std::size_t want = n - *got;
        const DWORD piece = want > 0x40000000u ? 0x40000000u : static_cast<DWORD>(want);
        DWORD read = 0;
        if (!ReadFile(H(handle_), out + *got, piece, &read, nullptr)) return Fail();
        if (read == 0) break;
        *got += read;
    }
    return kOk;
}

ErrorCode File::Write(const void* buffer, std::size_t n) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t want = n - done;
        const DWORD piece = want > 0x40000000u ? 0x40000000u : static_cast<DWORD>(want);
        DWORD written = 0;
        if (!WriteFile(H(handle_), in + done, piece, &written, nullptr)) return Fail();
        // A write that succeeds with no bytes would repeat forever, so it ends as a full disk.
        // Pieces written before a failure stay in the file.
        if (written == 0) return FailWith(kErrDiskFull);
        done += written;
    }
    return kOk;
}

ErrorCode File::Seek(std::uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN) ? kOk : Fail();
}

ErrorCode File::SeekToEnd() {
    LARGE_INTEGER zero {};
    return SetFilePointerEx(H(handle_), zero, nullptr, FILE_END) ? kOk : Fail();
}

ErrorCode File::Position(std::uint64_t* offset) const {
    LARGE_INTEGER zero {}, at {};
    // Moving by zero from the current place changes nothing but reports the position.
    if (!SetFilePointerEx(H(handle_), zero, &at, FILE_CURRENT)) return Fail();
    *offset = static_cast<std::uint64_t>(at.QuadPart);
    return kOk;
}

ErrorCode File::Size(std::uint64_t* size) const {
    LARGE_INTEGER s {};
    if (!GetFileSizeEx(H(handle_), &s)) return Fail();
    *size = static_cast<std::uint64_t>(s.QuadPart);
    return kOk;
}

// The file ends at the current position afterwards, so callers seek first; a position past the end
// extends the file.
ErrorCode File::Truncate() { return SetEndOfFile(H(handle_)) ? kOk : Fail(); }

ErrorCode File::Flush() { return FlushFileBuffers(H(handle_)) ? kOk : Fail(); }

// Files are opened without delete sharing: while open, no other process can remove one.
ErrorCode File::HoldExclusively(const std::string&) { return IsOpen() ? kOk : kErrInvalidHandle; }

// True for folders as well; any failure to read the attributes counts as absent.
bool Exists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSize(const std::string& path, std::uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

ErrorCode RemoveFile(const std::string& path) { return DeleteFileW(Widen(path).c_str()) ? kOk : Fail(); }

ErrorCode CreateFolder(const std::string& path) {
    return CreateDirectoryW(Widen(path).c_str(), nullptr) ? kOk : Fail();
}

ErrorCode CreatePrivateFolder(const std::string& path) {
    // The user's temporary folder is private on Windows already.
    return CreateFolder(path);
}

std::size_t MaxFileNameLength(const std::string&) { return MAX_PATH - 5; }  // 255, as the file systems take it

bool IsPrivateFolder(const std::string& path) {
    const DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

ErrorCode RemoveFolder(const std::string& path) {
    return RemoveDirectoryW(Widen(path).c_str()) ? kOk : Fail();
}

ErrorCode CopyFileTo(const std::string& from, const std::string& to, bool overwrite) {
    // The last argument of CopyFileW means "fail if it exists", the reverse of overwrite.
    return CopyFileW(Widen(from).c_str(), Widen(to).c_str(), overwrite ? FALSE : TRUE) ? kOk : Fail();
}

ErrorCode MoveFileTo(const std::string& from, const std::string& to) {
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0)) return kOk;
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE) return Fail();
    const ErrorCode e = replace_impl::MoveByCopy(from, to);
    return e == kOk ? kOk : FailWith(e);
}

bool IsReadOnly(const std::string& path) {
    const DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

ErrorCode SetReadOnly(const std::string& path, bool readOnly) {
    const std::wstring w = Widen(path);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return Fail();
    DWORD next = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // A file whose sole attribute was read-only ends up with 0 here, and "no attributes" is
    // written as FILE_ATTRIBUTE_NORMAL.
    if (next == 0) next = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(w.c_str(), next) ? kOk : Fail();
}

ErrorCode SetAttributesNormal(const std::string& path) {
    return SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL) ? kOk : Fail();
}

ErrorCode ListFolder(const std::string& folder, std::vector<DirEntry>* entries) {
    entries->clear();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Widen(JoinPath(folder, "*.*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const ErrorCode e = Fail();
        // No match at all means an empty folder, which is a success with an empty list; other
        // errors are passed on.
        return e == kErrFileNotFound ? kOk : e;
    }
    do {
        const std::string name = Narrow(data.cFileName);
        // In a do-while loop, continue still evaluates the condition, so the search advances to
        // the next entry.
        if (name == "." || name == "..") continue;
        entries->push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return kOk;
}

// The trial handle closes on return, so the answer holds only for that moment. Missing and
// read-only files give false.
bool IsExclusivelyWritable(const std::string& path) {
    File f;
    return f.Open(path, File::Mode::ExclusiveWrite) == kOk;
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH + 1) return std::string();
    return WithTrailingSeparator(Narrow(buffer, n));
}

std::string WindowsFolder() { return FolderQuery(GetWindowsDirectoryW); }
std::string SystemFolder() { return FolderQuery(GetSystemDirectoryW); }
std::string UserConfigFolder() { return std::string(); }

std::string ModulePath() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A path that does not fit is cut and n equals the buffer size, so that case is refused rather
    // than returned shortened.
    if (n == 0 || n >= MAX_PATH) return std::string();
    return Narrow(buffer, n);
}

std::string ModulePathOf(const void* address) {
    HMODULE module = nullptr;
    // Finds the module whose memory contains the address. The reference count stays unchanged, so
    // there is nothing to release; an address in no module yields the program's own path.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return ModulePath();
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    return Narrow(buffer, n);
}

std::uint64_t FreePhysicalMemory() {
    MEMORYSTATUSEX status;
    // The call fails unless the structure's size is set first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullAvailPhys;
}

void SleepMs(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace platform
