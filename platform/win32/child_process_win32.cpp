// Running a program to its end on Windows: CreateProcess with a pipe for its output.
#include "platform/child_process.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide.h"

namespace platform {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The parent's environment block with the request's variables set (names compared without case).
std::wstring EnvironmentBlock(const ChildRequest& request) {
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* e = strings; *e; e += wcslen(e) + 1) {
            const std::wstring entry(e);
            bool replaced = false;
            for (const auto& v : request.environment) {
                const std::wstring prefix = Widen(v.first) + L"=";
                if (entry.size() >= prefix.size() &&
                    CompareStringOrdinal(entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                         static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL)
                    replaced = true;
            }
            if (!replaced) block += entry + L'\0';
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& v : request.environment) block += Widen(v.first + "=" + v.second) + L'\0';
    return block + L'\0';
}

ErrorCode Fail() {
    const DWORD e = ::GetLastError();
    return e ? static_cast<ErrorCode>(e) : kErrGeneric;
}

}  // namespace

ErrorCode RunToEnd(const ChildRequest& request, ChildResult* result) {
    *result = ChildResult();
    if (request.command.empty()) return kErrInvalidParameter;
    std::wstring line;
    for (const std::string& a : request.command) line += (line.empty() ? L"" : L" ") + QuoteArgument(Widen(a));
    std::wstring environment = EnvironmentBlock(request);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return Fail();
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, &environment[0], nullptr,
                                        &startup, &process);
    const ErrorCode createError = created ? kOk : Fail();
    CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!created) {
        CloseHandle(readEnd);
        return createError;
    }
    char buffer[4096];
    for (;;) {
        // With someone to call while waiting, read only what is there.
        DWORD waiting = 0;
        if (request.whileRunning) {
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr)) break;  // the program closed its end
            if (waiting == 0) {
                if (WaitForSingleObject(process.hProcess, kChildPollMs) == WAIT_OBJECT_0 &&
                    (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0))
                    break;
                request.whileRunning();
                continue;
            }
        }
        DWORD got = 0;
        if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        const std::size_t room = kMaxChildOutput - std::min(kMaxChildOutput, result->output.size());
        result->output.append(buffer, std::min<std::size_t>(room, got));
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result->exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return kOk;
}

bool RunsWindowsPrograms() { return true; }

bool ProgramAvailable(const std::string& program) {
    wchar_t found[MAX_PATH];
    return SearchPathW(nullptr, Widen(program).c_str(), L".exe", MAX_PATH, found, nullptr) > 0;
}

}  // namespace platform
