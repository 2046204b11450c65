// Binding QzUtil at run time.
#include "builder/pipeline/utility_library.h"

#include "builder/pipeline/messages.h"
#include "platform/file.h"

namespace pipeline {

namespace {

// Loads the first candidate library the system accepts, resolves its entry points by name and
// keeps them as function pointers beside the library handle. Binding is all or nothing, so the
// pointers may be called only after Bind has returned true and until Release.
template <typename Proc>
Proc Lookup(platform::LibraryHandle library, const char* name) {
    // The cast checks nothing, so Proc has to match the export's real signature.
    return reinterpret_cast<Proc>(platform::FindEntryPoint(library, name));
}

}  // namespace

bool UtilityLibrary::Bind(const std::vector<std::string>& candidates, FrontEnd& frontEnd) {
    // An earlier binding goes first, so a failed Bind leaves the object unbound, not on the old
    // library.
    Release();
    platform::LibraryHandle library = nullptr;
    for (const std::string& candidate : candidates) {
        // A path is tried only where a file stands; a bare name goes to the system's search.
        const bool isPath = platform::FileNamePart(candidate) != candidate;
        if (candidate.empty() || (isPath && !platform::Exists(candidate))) continue;
        library = platform::LoadSharedLibrary(candidate);
        if (library != nullptr) break;
    }
    if (library == nullptr) {
        ShowBuilderMessage(frontEnd, "Die QzUtil.dll wurde nicht gefunden\nDaten können nicht geschrieben werden!",
                           platform::BoxIcon::Error);
        return false;
    }
    openArchive = Lookup<UTOpenArchiveProc>(library, "UTOpenArchive");
    closeArchive = Lookup<UTCloseArchiveProc>(library, "UTCloseArchive");
    addDirectory = Lookup<UTZipAddDirectoryProc>(library, "UTZipAddDirectory");
    addFile = Lookup<UTZipAddFileProc>(library, "UTZipAddFile");
    // One missing entry point ends the attempt; later candidates are not tried.
    if (openArchive == nullptr || closeArchive == nullptr || addDirectory == nullptr || addFile == nullptr) {
        ShowApplicationMessage(frontEnd, "Funktion in QzUtil.dll nicht gefunden", platform::BoxIcon::Error);
        // library_ does not hold this handle yet, so Release would not free it.
        platform::FreeSharedLibrary(library);
        openArchive = nullptr;
        closeArchive = nullptr;
        addDirectory = nullptr;
        addFile = nullptr;
        return false;
    }
    // Set last, since IsBound looks at the handle alone.
    library_ = library;
    return true;
}

// Also runs on an unbound object, from Bind and the destructor. The pointers are cleared because
// they would lead into unloaded code.
void UtilityLibrary::Release() {
    platform::FreeSharedLibrary(library_);
    library_ = nullptr;
    openArchive = nullptr;
    closeArchive = nullptr;
    addDirectory = nullptr;
    addFile = nullptr;
}

std::vector<std::string> UtilityLibraryCandidates(const std::string& programFolder) {
    const std::string name = platform::SharedLibraryFileName("QzUtil");
    std::vector<std::string> candidates;
    if (!programFolder.empty()) candidates.push_back(platform::JoinPath(programFolder, name));
    candidates.push_back(name);
    return candidates;
}

}  // namespace pipeline
