// Files in tests: whole-file reads and writes, sorted listings, removing a tree, and Wine's view of a path.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"

namespace qztest {

// The whole file, or "<missing>" when it cannot be opened ("<error>" when reading fails),
// so that a missing file never passes for an empty one.
inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (platform::ReadWholeFile(path, UINT64_MAX, &bytes) == platform::kOk) return bytes;
    return platform::Exists(path) ? "<error>" : "<missing>";
}

// A path of this machine (a posix path) as Windows programs under Wine see it, through drive Z:.
inline std::string WinePath(const std::string& posix) {
    std::string path = "Z:" + posix;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Creates or truncates the file and writes bytes; a failure fails the test.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    platform::File file;
    ASSERT_EQ(file.Open(path, platform::File::Mode::CreateAlways), platform::kOk) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), platform::kOk) << path;
}

// The names in a folder, sorted; empty when it cannot be listed.
inline std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    std::vector<std::string> names;
    if (platform::ListFolder(folder, &entries) != platform::kOk) return names;
    for (const auto& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes path and, when it is a folder, everything in it. A link is removed, never
// followed, so nothing outside the tree changes. Folders the test closed (no write or
// search permission) are opened first; a read-only file gets write permission only
// when the system refuses to delete it otherwise (Windows), so a file with other hard
// links keeps its mode on Linux.
inline void RemoveTree(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path at = fs::u8path(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (error || status.type() == fs::file_type::not_found) return;
    if (status.type() == fs::file_type::directory) {
        fs::permissions(at, fs::perms::owner_all, fs::perm_options::add, error);
        std::vector<std::string> entries;
        for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path().u8string());
        for (const std::string& entry : entries) RemoveTree(entry);
    }
    if (!fs::remove(at, error) && status.type() != fs::file_type::symlink) {
        fs::permissions(at, fs::perms::owner_write, fs::perm_options::add, error);
        (void)fs::remove(at, error);
    }
}

}  // namespace qztest
