// Links and ownership on Windows: ReplaceFileW keeps what matters, nothing to do here.
#include "platform/fileops.h"

namespace platform {

std::string FinalPath(const std::string& path) { return path; }

ErrorCode MatchOwner(const std::string&, const std::string&) { return kOk; }

}  // namespace platform
