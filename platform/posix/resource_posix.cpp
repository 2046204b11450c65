// Program resources on posix: an ELF file has no resource section, so only the registered ones count.
#include "platform/resource.h"

namespace platform {

bool FindModuleResource(const std::string&, int, ResourceBytes*) { return false; }

}  // namespace platform
