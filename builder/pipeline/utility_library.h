// The builder's run-time binding of the utility library QzUtil: its four archive entry points.
#pragma once

#include <string>
#include <vector>

#include "builder/pipeline/front_end.h"
#include "platform/library.h"
#include "util/qzutil.h"  // the exports' function-pointer types

namespace pipeline {

class UtilityLibrary {
public:
    UtilityLibrary() = default;
    ~UtilityLibrary() { Release(); }
    UtilityLibrary(const UtilityLibrary&) = delete;
    UtilityLibrary& operator=(const UtilityLibrary&) = delete;

    // Tries the candidates in order (a path, or a bare name for the system's search
    // order) and looks up the four entry points. A library that cannot be loaded or
    // lacks an entry point is reported through the front end and left unbound.
    bool Bind(const std::vector<std::string>& candidates, FrontEnd& frontEnd);
    void Release();

    // Loaded, and all four entry points found.
    bool IsBound() const { return library_ != nullptr; }

    UTOpenArchiveProc openArchive = nullptr;
    UTCloseArchiveProc closeArchive = nullptr;
    UTZipAddDirectoryProc addDirectory = nullptr;  // required, never called
    UTZipAddFileProc addFile = nullptr;

private:
    platform::LibraryHandle library_ = nullptr;
};

// Where the builder looks for QzUtil: its program folder first, then the system's search order.
std::vector<std::string> UtilityLibraryCandidates(const std::string& programFolder);

}  // namespace pipeline
