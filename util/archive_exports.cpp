// The six archive exports: member naming, replace-or-keep, extract-all and what the user is told.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/system_text.h"
#include "util/qzutil.h"
#include "util/text.h"
#include "util/ui.h"
#include "util/zip_archive.h"

namespace util {

namespace {

const char kNoCentralDirectory[] =
    "Das Zentralverzeichnis wurde nicht gefunden.Sollte es sich um ein Multidisk-Archiv handeln, legen Sie "
    "bittedie letzte Disk ein. Erneut versuchen?";
const char kOpenFailed[] = "Öffnen schlug fehl!\n";
const char kReadOnly[] = " ist schreibgeschützt.";
const char kAddFailed[] = "Einfügen schlug fehl.";
const char kExtractFailed[] = "Entpacken schlug fehl.";
const char kOpenCaption[] = "Error";

// The exports' texts are in the system's 8-bit encoding; inside they are UTF-8.
std::string Text(const char* text) { return text ? platform::SystemTextToUtf8(text) : std::string(); }

bool EndsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// stored folder + '\' + the file's name and extension; the folder is left out
// when it is empty (for adding) or missing (for deleting).
std::string MemberName(const std::string& folder, bool folderGiven, const std::string& path) {
    const std::string name = platform::FileNamePart(path);
    if (!folderGiven) return name;
    return EndsWithSeparator(folder) ? folder + name : folder + '\\' + name;
}

// True unless the path is missing or a file there may not be written to.
bool Writable(const std::string& path) {
    if (!platform::Exists(path)) return false;
    if (platform::IsFolder(path)) return true;
    if (platform::IsReadOnly(path)) return false;
    platform::File probe;
    return probe.Open(path, platform::File::Mode::Write) == platform::kOk;
}

ZipArchive* Usable(UTArchive handle) {
    auto* archive = static_cast<ZipArchive*>(handle);
    return archive && archive->IsOpen() ? archive : nullptr;
}

UTArchive Open(const std::string& path, const std::string& password) {
    auto archive = std::unique_ptr<ZipArchive>(new (std::nothrow) ZipArchive);
    if (!archive) return nullptr;
    for (;;) {
        const bool exists = platform::Exists(path);
        // libzip reads a read-only archive happily and fails only when it is
        // written back; refuse it now, as an archive opened for changing must.
        ZipStatus status = exists && !Writable(path) ? ZipStatus::Fail("read-only") : archive->Open(path, !exists);
        if (status.failure == ZipFailure::NotAnArchive &&
            Ask(kOpenCaption, kNoCentralDirectory, platform::BoxIcon::Error, platform::BoxButtons::YesNo) ==
                platform::BoxAnswer::Yes) {
            archive->Discard();
            continue;
        }
        if (!status.ok()) {
            std::string text = kOpenFailed;
            if (!Writable(path)) text += path + kReadOnly;
            (void)Ask(kOpenCaption, text, platform::BoxIcon::Error, platform::BoxButtons::Ok);
            return nullptr;
        }
        break;
    }
    if (!password.empty()) archive->SetPassword(password);
    return archive.release();
}

int32_t AddFile(ZipArchive* archive, const std::string& path, const std::string& folder, int32_t flags) {
    const std::string member = MemberName(folder, !folder.empty(), path);
    if (const auto existing = archive->Find(member)) {
        if ((flags & 1) == 0) return 1;
        if (!archive->Delete(*existing).ok()) {
            Tell(kAddFailed, platform::BoxIcon::Error);
            return -1;
        }
    }
    if (!archive->AddFile(path, member).ok()) {
        Tell(kAddFailed, platform::BoxIcon::Error);
        return -1;
    }
    return 0;
}

int32_t Extract(ZipArchive* archive, const std::string& name, const std::string& destination) {
    const auto found = archive->Find(name);
    if (!found && !name.empty()) return 1;
    const std::vector<std::uint64_t> members = found ? std::vector<std::uint64_t>{*found} : archive->Members();
    for (std::uint64_t index : members) {
        if (!archive->Extract(index, destination).ok()) {
            Tell(kExtractFailed, platform::BoxIcon::Error);
            return -1;
        }
    }
    return 0;
}

// walking holds the resolved folders from the start folder down to current's
// parent: a link back up to one of them would repeat the walk without end.
void AddTree(ZipArchive* archive, const std::string& base, const std::string& current, const std::string& pattern,
             std::vector<std::string>* walking) {
    const std::string real = platform::ResolvedPath(current);
    if (!real.empty() && std::find(walking->begin(), walking->end(), real) != walking->end()) return;
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(current, &entries) != platform::kOk) return;
    walking->push_back(real);
    // The file finder hands out names in the folder's order; sorted names give
    // the same archive for the same tree on every file system.
    std::sort(entries.begin(), entries.end(),
              [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
    for (const platform::DirEntry& entry : entries) {
        if (!FinderMatch(pattern, entry.name)) continue;
        const std::string full = platform::JoinPath(current, entry.name);
        if (entry.isFolder) {
            AddTree(archive, base, platform::WithTrailingSeparator(full), pattern, walking);
        } else {
            (void)AddFile(archive, full, current.substr(base.size()), 1);
        }
    }
    walking->pop_back();
}

}  // namespace

}  // namespace util

using namespace util;

extern "C" {

UTArchive UTOpenArchive(const char* path, const char* password) {
    try {
        PrepareUi();
        return Open(Text(path), Text(password));
    } catch (...) {
        return nullptr;
    }
}

int32_t UTCloseArchive(UTArchive handle) {
    try {
        std::unique_ptr<ZipArchive> archive(static_cast<ZipArchive*>(handle));
        if (!archive || archive->Close().ok()) return 0;
        // What was added since the open never reached the file.
        PrepareUi();
        Tell(kAddFailed, platform::BoxIcon::Error);
    } catch (...) {
    }
    return -1;
}

int32_t UTZipAddFile(UTArchive handle, const char* path, const char* folder, int32_t flags) {
    try {
        PrepareUi();
        ZipArchive* archive = Usable(handle);
        if (!archive) return -1;
        return AddFile(archive, Text(path), Text(folder), flags);
    } catch (...) {
        return -1;
    }
}

int32_t UTZipDeleteFile(UTArchive handle, const char* path, const char* folder) {
    try {
        PrepareUi();
        ZipArchive* archive = Usable(handle);
        if (!archive) return -1;
        const std::string member = MemberName(Text(folder), folder != nullptr, Text(path));
        while (const auto found = archive->Find(member))
            if (!archive->Delete(*found).ok()) return -1;
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t UTZipExtractFile(UTArchive handle, const char* name, const char* destination, int32_t /*reserved*/) {
    try {
        PrepareUi();
        ZipArchive* archive = Usable(handle);
        if (!archive) return -1;
        return Extract(archive, Text(name), Text(destination));
    } catch (...) {
        return -1;
    }
}

int32_t UTZipAddDirectory(UTArchive handle, const char* folder, const char* pattern, int32_t includeFolderName) {
    try {
        PrepareUi();
        ZipArchive* archive = Usable(handle);
        const std::string start = platform::WithTrailingSeparator(Text(folder));
        if (!archive || start.empty()) return 1;
        std::string base = start;
        if ((includeFolderName & 0xFF) != 0) base = platform::FolderPart(start.substr(0, start.size() - 1));
        std::vector<std::string> walking;
        AddTree(archive, base, start, Text(pattern), &walking);
    } catch (...) {
    }
    return 1;
}

}  // extern "C"
