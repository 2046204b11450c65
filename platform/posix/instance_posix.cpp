// Single instance on posix: a lock file held by flock and a local socket standing for the main
// window's messages, both in a per-user folder of mode 0700 that only its owner may use.
#include "platform/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace platform {
namespace {

// One request on the wire: message, wParam, lParam; the answer is one 64-bit value.
struct Request {
    std::uint32_t message;
    std::uint32_t reserved;
    std::int64_t wParam;
    std::int64_t lParam;
};
static_assert(sizeof(Request) == 24, "the request layout is shared by both sides");

// How long the server waits for a connected client to send its request.
constexpr int kRequestReadMs = 200;

// The user's folder for locks and sockets: $XDG_RUNTIME_DIR/qzpatch, else /tmp/qzpatch-<uid>.
// Refused (empty) unless it is a real folder owned by the user and closed to everyone else.
std::string InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' ? std::string(runtime) + "/qzpatch"
                                                    : "/tmp/qzpatch-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + "/";
}

// FNV-1a, 32 bits: a short, stable stand-in for a name.
std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Names become file names: anything but letters, digits, '-' and '_' is replaced.
std::string SafeName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (!IsAsciiAlnum(c) && c != '-' && c != '_') c = '_';
    return out;
}

// The desktop a program shows its windows on: the Wayland socket, else the X display without
// its screen number (":0" and ":0.0" are one display); empty without either. One running copy
// per desktop: a copy on another display (a second X session, a VNC desktop) is one the user
// there cannot see.
std::string DesktopName() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return std::string("w") + wayland;
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) return {};
    std::string display = x;
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) display.resize(dot);
    return "x" + display;
}

// The lock's name on this desktop.
std::string DesktopLockName(const std::string& name) {
    const std::string desktop = DesktopName();
    return desktop.empty() ? name : name + "@" + desktop;
}

std::string LockPath(const std::string& name) {
    const std::string folder = InstanceFolder();
    return folder.empty() ? std::string() : folder + SafeName(DesktopLockName(name)) + ".lock";
}

// A socket's path must fit sockaddr_un (108 bytes): the name is shortened to a hash of it.
std::string SocketPath(const std::string& name) {
    const std::string folder = InstanceFolder();
    if (folder.empty()) return {};
    char tail[32];
    std::snprintf(tail, sizeof tail, "i%08x.sock", Fnv1a(DesktopLockName(name)));
    return folder + tail;
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

// Reads or writes exactly n bytes within the time left (timeoutMs < 0: no limit).
bool Transfer(int fd, void* data, std::size_t n, bool reading, int timeoutMs) {
    auto* p = static_cast<char*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (n > 0) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = static_cast<int>(left.count());
        }
        pollfd pfd{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&pfd, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t done = reading ? ::recv(fd, p, n, 0) : ::send(fd, p, n, MSG_NOSIGNAL);
        if (done < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (done <= 0) return false;
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

class PosixLock : public InstanceLock {
public:
    explicit PosixLock(int fd) : fd_(fd) {}
    ~PosixLock() override { ::close(fd_); }

private:
    int fd_;
};

class PosixServer : public InstanceServer {
public:
    PosixServer(int fd, std::string path, Handler handler)
        : fd_(fd), path_(std::move(path)), handler_(std::move(handler)) {}
    ~PosixServer() override {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    void Poll() override {
        for (;;) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;  // nothing waiting (the socket does not block)
            Request request{};
            if (PeerIsUs(client) && Transfer(client, &request, sizeof request, true, kRequestReadMs)) {
                const std::int64_t answer = handler_(request.message, static_cast<std::intptr_t>(request.wParam),
                                                     static_cast<std::intptr_t>(request.lParam));
                (void)Transfer(client, const_cast<std::int64_t*>(&answer), sizeof answer, false, kRequestReadMs);
            }
            ::close(client);
        }
    }

private:
    int fd_;
    std::string path_;
    Handler handler_;
};

int Connect(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsUs(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Ask(const std::string& address, std::uint32_t message, std::int64_t wParam, std::int64_t lParam,
         unsigned timeoutMs, std::intptr_t* answer) {
    const int fd = Connect(address);
    if (fd < 0) return false;
    Request request{message, 0, wParam, lParam};
    const int limit = timeoutMs == 0 ? -1 : static_cast<int>(timeoutMs);
    std::int64_t reply = 0;
    const bool ok = Transfer(fd, &request, sizeof request, false, limit) && Transfer(fd, &reply, sizeof reply, true, limit);
    ::close(fd);
    if (ok && answer) *answer = static_cast<std::intptr_t>(reply);
    return ok;
}

}  // namespace

std::uint32_t RegisteredMessage(const std::string& name) {
    // The hash of the folded name (registered names ignore case), in 0xC000..0xFFFF.
    return 0xC000u | (Fnv1a(FoldPathCase(name)) & 0x3FFFu);
}

std::unique_ptr<InstanceLock> CreateInstanceLock(const std::string& name, bool* existed) {
    *existed = false;
    const std::string path = LockPath(name);
    if (path.empty()) return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) *existed = true;
    // Held or not, the descriptor stays: the first process keeps its lock with it.
    return std::make_unique<PosixLock>(fd);
}

bool InstanceLockExists(const std::string& name) {
    const std::string path = LockPath(name);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::unique_ptr<InstanceServer> StartInstanceServer(const std::string& lockName, const std::string&,
                                                    InstanceServer::Handler handler) {
    const std::string path = SocketPath(lockName);
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return nullptr;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left by a viewer that died: nobody answers it, so it may go.
    const int probe = Connect(path);
    if (probe >= 0) {
        ::close(probe);
        return nullptr;
    }
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::chmod(path.c_str(), 0600);
    return std::make_unique<PosixServer>(fd, path, std::move(handler));
}

bool FindInstanceWindow(const std::string& lockName, const std::string& question, unsigned timeoutMs,
                        InstanceWindow* window) {
    const std::uint32_t number = RegisteredMessage(question);
    InstanceWindow candidate;
    candidate.address = SocketPath(lockName);
    std::intptr_t answer = 0;
    static const char kHelpHtml[] = "help.html";  // the receiver ignores it
    if (!Ask(candidate.address, number, 0, reinterpret_cast<std::intptr_t>(kHelpHtml), timeoutMs == 0 ? 1 : timeoutMs,
             &answer) ||
        answer != static_cast<std::intptr_t>(number))
        return false;
    *window = candidate;
    return true;
}

void BringInstanceToFront(const InstanceWindow& window) {
    (void)Ask(window.address, kMessageToFront, 0, 0, 1000, nullptr);
}

bool SendInstanceMessage(const InstanceWindow& window, std::uint32_t message, unsigned timeoutMs,
                         std::intptr_t* answer) {
    return Ask(window.address, message, 0, 0, timeoutMs, answer);
}

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    if (::access(path.c_str(), X_OK) != 0) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Two forks, so that the program is nobody's child to wait for; a pipe reports a failed exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(path.c_str(), argv.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace platform
