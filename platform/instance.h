// One running copy of a program per user: a named lock, and synchronous requests to the running
// copy's main window, answered by number (window messages on Windows; on posix a local socket
// of the user's own, in a folder only the user can enter, that answers only that user).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// WM_CLOSE: the receiver closes its main window.
constexpr std::uint32_t kMessageClose = 0x0010;
// posix only: the receiver brings its main window to the front and restores it when minimised
// (on Windows the sender does that itself).
constexpr std::uint32_t kMessageToFront = 0x8001;

// The number of a registered message name, the same in every process of the session: Windows'
// RegisterWindowMessage; on posix a number in the same range (0xC000..0xFFFF) taken from the name.
std::uint32_t RegisteredMessage(const std::string& name);

// The named lock, held until the object goes (the process's end at the latest).
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

// Creates the lock. *existed is true when another process holds it already (Windows: the mutex
// existed, or opening it was refused). Null when the lock could not be made at all.
std::unique_ptr<InstanceLock> CreateInstanceLock(const std::string& name, bool* existed);
// True when some process holds the lock; the caller does not take it.
bool InstanceLockExists(const std::string& name);

// The receiving side: the running program. The handler gets every request and returns the
// answer; the question of FindInstanceWindow must be answered with its own number.
class InstanceServer {
public:
    using Handler = std::function<std::intptr_t(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)>;
    virtual ~InstanceServer() = default;
    // Handles every waiting request; call it often from the user-interface thread (posix; on
    // Windows the requests arrive through the thread's message loop and this does nothing).
    virtual void Poll() = 0;
};

// Starts answering for the lock name the question FindInstanceWindow asks (Windows lets only it
// and the close and private messages through to the handler). Null when that fails (another
// server runs, or the user's folder is not safe to use).
std::unique_ptr<InstanceServer> StartInstanceServer(const std::string& lockName, const std::string& question,
                                                    InstanceServer::Handler handler);

// The sending side.
struct InstanceWindow {
    std::uintptr_t handle = 0;  // Windows: the window; posix: unused
    std::string address;        // posix: the socket
};

// Finds the running program's main window: every candidate (Windows: each top-level window;
// posix: the lock's socket) is asked the registered question with wParam 0 and lParam pointing
// at "help.html", waiting at most timeoutMs; the first whose answer is the question's number wins.
bool FindInstanceWindow(const std::string& lockName, const std::string& question, unsigned timeoutMs,
                        InstanceWindow* window);
// Brings the window to the front; restores it when minimised.
void BringInstanceToFront(const InstanceWindow& window);
// Sends a request and waits for its answer (timeoutMs 0: as long as it takes). False when it
// could not be delivered or no answer came in time.
bool SendInstanceMessage(const InstanceWindow& window, std::uint32_t message, unsigned timeoutMs,
                         std::intptr_t* answer = nullptr);

// Starts a program without waiting for it (the shell's "open" on Windows). The arguments are
// joined into one command line there; an argument holding a blank is quoted. False when the
// program could not be started.
[[nodiscard]] bool StartProgram(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform
