// Processes on Windows: the Toolhelp snapshot, looked up in the kernel library at run time, and termination.
#include "platform/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/wide.h"

namespace platform {

namespace {

// How long a terminated process may take to leave the process list.
constexpr DWORD kTerminateWaitMs = 3000;

using CreateSnapshotProc = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkProc = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32W*);

template <typename Proc>
Proc Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    // The snapshot functions are taken from the kernel library by name; a system
    // without them has no list, and then no process is ever found.
    HMODULE kernel = nullptr;
    if (!GetModuleHandleExW(0, L"KERNEL32.DLL", &kernel)) kernel = LoadLibraryW(L"KERNEL32");
    if (!kernel) return processes;
    const auto createSnapshot = Lookup<CreateSnapshotProc>(kernel, "CreateToolhelp32Snapshot");
    const auto first = Lookup<ProcessWalkProc>(kernel, "Process32FirstW");
    const auto next = Lookup<ProcessWalkProc>(kernel, "Process32NextW");
    if (createSnapshot && first && next) {
        const HANDLE snapshot = createSnapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot != INVALID_HANDLE_VALUE) {
            PROCESSENTRY32W entry = {};
            entry.dwSize = sizeof entry;
            for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
                if (entry.th32ProcessID != 0) processes.push_back({entry.th32ProcessID, Narrow(entry.szExeFile)});
                entry.dwSize = sizeof entry;
            }
            CloseHandle(snapshot);
        }
    }
    FreeLibrary(kernel);
    return processes;
}

bool TerminateProcess(std::uint32_t id, std::uint32_t exitCode) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) return false;
    bool ended = ::TerminateProcess(process, exitCode) != 0;
    // Termination is asynchronous: wait until the process has really gone.
    if (ended) ended = WaitForSingleObject(process, kTerminateWaitMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace platform
