// Running processes and the desktop of other programs' windows, as the task terminator needs them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::uint32_t id = 0;
    std::string exeName;  // file name of the executable, such as "setup.exe" (UTF-8)
};

// One snapshot of the running processes, in the system's order (on posix by
// ascending process id). Processes that have ended but not been reaped are left out.
std::vector<ProcessEntry> ListProcesses();

// Ends the process at once. exitCode is honoured where the system lets the
// terminator choose it (Windows); posix sends SIGKILL. False when the system
// refuses (no right to end it) or the process stays after a short wait.
bool TerminateProcess(std::uint32_t id, std::uint32_t exitCode);

// Other programs' top-level windows and the terminator's own progress popup.
// Implemented by the GUI backend (library qz_platform_gui); without a display
// there is no desktop at all.
class Desktop {
public:
    using Window = std::uintptr_t;

    virtual ~Desktop() = default;

    // The first top-level window, in the system's order, that belongs to
    // process id, has a non-empty title and no owner; 0 when there is none.
    virtual Window FindMainWindow(std::uint32_t id) = 0;
    // Brings the window to the front, restores it when minimised, sends it the
    // close request and waits up to timeoutMs for it to be handled (not at all
    // when the window's program does not respond). A window that takes no close
    // request is left as it is: its program is never ended here.
    virtual void RequestClose(Window window, unsigned timeoutMs) = 0;
    virtual void SetBusyCursor(bool busy) = 0;

    // The caption-less progress popup with one text, created hidden.
    virtual void ShowProgress(bool show) = 0;
    // Lines are separated by "\r\n" (or "\n").
    virtual void SetProgressText(const std::string& text) = 0;
    // Handles the paint requests waiting for the popup, and nothing else.
    virtual void Repaint() = 0;
};

// Implemented by qz_platform_gui. OpenDesktop gives null without a display.
std::unique_ptr<Desktop> OpenDesktop();
// Installs real message boxes (GTK on posix) as the process's box handler
// when a display is there and the toolkit can start; false otherwise.
bool InstallGuiMessageBoxes();

}  // namespace platform
