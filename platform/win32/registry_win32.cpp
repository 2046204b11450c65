// The registry through the wide Win32 API.
#include "platform/registry.h"

#include <windows.h>

#include <vector>

#include "platform/little_endian.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    }
    return nullptr;
}

// The system's programs have always been 32-bit and installers of the products we
// patch write their folders into the 32-bit view of HKEY_LOCAL_MACHINE\Software.
// A 64-bit build asks for that same view, so a "reg" path means on 64-bit Windows
// what it always meant.
constexpr REGSAM kView = KEY_WOW64_32KEY;

ErrorCode Result(LONG status) {
    ::SetLastError(static_cast<DWORD>(status));
    return static_cast<ErrorCode>(status);
}

// Reads raw value bytes into a buffer of bufferBytes.
ErrorCode Query(RegistryRoot root, const std::string& keyPath, const std::string& valueName, DWORD bufferBytes,
                std::vector<BYTE>* data, DWORD* type) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(RootKey(root), Widen(keyPath).c_str(), 0, KEY_QUERY_VALUE | kView, &key);
    if (status != ERROR_SUCCESS) return Result(status);
    data->assign(bufferBytes, 0);
    DWORD size = bufferBytes;
    status = RegQueryValueExW(key, Widen(valueName).c_str(), nullptr, type, data->data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return Result(status);
    data->resize(size);
    return kOk;
}

ErrorCode Set(RegistryRoot root, const std::string& keyPath, const std::string& valueName, DWORD type,
              const BYTE* data, DWORD size) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(RootKey(root), Widen(keyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE | kView, nullptr,
                                  &key, nullptr);
    if (status != ERROR_SUCCESS) return Result(status);
    status = RegSetValueExW(key, Widen(valueName).c_str(), 0, type, data, size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? kOk : Result(status);
}

}  // namespace

std::string RegistryStorePath() { return std::string(); }

std::vector<RegistryValuePath> ListRegistryStoreValues() { return {}; }

ErrorCode ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                           std::size_t maxChars, std::string* text) {
    std::vector<BYTE> data;
    DWORD type = 0;
    const ErrorCode e = Query(root, keyPath, valueName, static_cast<DWORD>(maxChars * sizeof(wchar_t)), &data, &type);
    if (e != kOk) return e;
    std::wstring wide;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        // Text: up to its first zero character or the end of what was read.
        const std::size_t count = data.size() / sizeof(wchar_t);
        wide.assign(count, L'\0');
        if (count) CopyMemory(&wide[0], data.data(), count * sizeof(wchar_t));
        const std::size_t zero = wide.find(L'\0');
        if (zero != std::wstring::npos) wide.resize(zero);
    } else {
        // Any other type is taken byte by byte, as a text in the system's code page
        // up to the first zero byte, from a buffer of maxChars bytes.
        if (data.size() > maxChars) return Result(ERROR_MORE_DATA);
        std::size_t length = 0;
        while (length < data.size() && data[length] != 0) ++length;
        const char* bytes = reinterpret_cast<const char*>(data.data());
        const int n = length ? MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), nullptr, 0) : 0;
        wide.assign(static_cast<std::size_t>(n), L'\0');
        if (n) MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), &wide[0], n);
    }
    *text = Narrow(wide);
    return kOk;
}

ErrorCode ReadRegistryDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                            std::uint32_t* value) {
    std::vector<BYTE> data;
    DWORD type = 0;
    const ErrorCode e = Query(root, keyPath, valueName, sizeof(DWORD), &data, &type);
    if (e != kOk) return e;
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) return Result(ERROR_INVALID_PARAMETER);
    *value = LoadLe32(data.data());
    return kOk;
}

ErrorCode WriteRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                            const std::string& text) {
    const std::wstring wide = Widen(text);
    return Set(root, keyPath, valueName, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
               static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

ErrorCode WriteRegistryDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             std::uint32_t value) {
    const DWORD v = value;
    return Set(root, keyPath, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

ErrorCode DeleteRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(RootKey(root), Widen(keyPath).c_str(), 0, KEY_SET_VALUE | kView, &key);
    if (status == ERROR_FILE_NOT_FOUND) return kOk;
    if (status != ERROR_SUCCESS) return Result(status);
    status = RegDeleteValueW(key, Widen(valueName).c_str());
    RegCloseKey(key);
    return (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) ? kOk : Result(status);
}

}  // namespace platform
