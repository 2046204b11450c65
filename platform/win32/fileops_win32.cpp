// Links and safe replacement on Windows: ReplaceFileW keeps attributes and security settings.
#include "platform/fileops.h"

#include <windows.h>

#include "platform/replace_impl.h"
#include "platform/win32/wide.h"

namespace platform {

std::string FinalPath(const std::string& path) { return path; }

ErrorCode ReplacementFile::Commit() {
    if (!content_.IsOpen()) return kErrInvalidHandle;
    ErrorCode e = content_.Flush();
    content_.Close();
    if (e == kOk && !targetExists_) {
        e = MoveFileTo(contentPath_, target_);
        if (e == kOk) contentPath_.clear();
    } else if (e == kOk && beside_) {
        if (ReplaceFileW(Widen(target_).c_str(), Widen(contentPath_).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr)) {
            contentPath_.clear();
            return kOk;
        }
        e = static_cast<ErrorCode>(::GetLastError());
        if (e == kOk) e = kErrGeneric;
        // Refused while the target still stands: the folder or the file's security
        // settings do not allow a swap, but the file may still be written.
        if (e == kErrAccessDenied && Exists(target_)) {
            e = replace_impl::CopyInPlace(target_, contentPath_);
        } else {
            // Removes the new content, or keeps it where it is all that is left.
            e = SettleFailedSwap(target_, contentPath_, e);
            contentPath_.clear();
        }
    } else if (e == kOk) {
        e = replace_impl::CopyInPlace(target_, contentPath_);
    }
    Abandon();
    if (e != kOk) SetLastError(e);
    return e;
}

}  // namespace platform
