// The process-wide table of embedded resources.
#include "platform/resource.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform {

// Implemented by the backend: the resources of the program file itself (none on posix).
bool FindModuleResource(const std::string& type, int id, ResourceBytes* out);

namespace {

using Key = std::pair<std::string, int>;

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so a resource can be registered even while other files' static objects are
// still being constructed. Callers hold TableLock() throughout their access.
std::map<Key, ResourceBytes>& Table() {
    static std::map<Key, ResourceBytes> table;
    return table;
}

}  // namespace

void RegisterResource(const std::string& type, int id, const void* data, std::size_t size) {
    std::lock_guard<std::mutex> guard(TableLock());
    // A second registration of the same type and id replaces the first. Only the pointer is kept,
    // so the data must outlive the entry.
    Table()[Key(type, id)] = ResourceBytes{static_cast<const std::uint8_t*>(data), size};
}

void UnregisterResource(const std::string& type, int id) {
    std::lock_guard<std::mutex> guard(TableLock());
    Table().erase(Key(type, id));
}

bool FindProgramResource(const std::string& type, int id, ResourceBytes* out) {
    {
        std::lock_guard<std::mutex> guard(TableLock());
        const auto it = Table().find(Key(type, id));
        if (it != Table().end()) {
            // An entry registered with null data or size 0 ends the search here, hiding a resource
            // of that type and id in the program file.
            if (it->second.data == nullptr || it->second.size == 0) return false;
            *out = it->second;
            return true;
        }
    }
    ResourceBytes own;
    if (!FindModuleResource(type, id, &own) || own.data == nullptr || own.size == 0) return false;
    *out = own;
    return true;
}

}  // namespace platform
