// The user's folders after the XDG base directory rules, and the write test, on posix.
#include "platform/user_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/file.h"

namespace platform {

namespace {

// The XDG variable when it holds an absolute path (a relative one is to be ignored),
// else the fallback below $HOME; with neither, nothing.
std::string XdgFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return JoinPath(value, "qzpatch");
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return JoinPath(JoinPath(home, belowHome), "qzpatch");
    return std::string();
}

}  // namespace

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserSettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

bool CanCreateFilesIn(const std::string& folder) {
    std::string probe = JoinPath(folder, ".qzpatch-write-XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace platform
