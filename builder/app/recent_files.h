// The recent-file list: up to ten project paths, newest first, kept in the profile as "Recent File List" File1...
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

class RecentFiles {
public:
    static constexpr int kCapacity = 10;
    static constexpr const char* kSection = "Recent File List";

    // Reads "File1" ... "File10" through read (empty or missing ends the list).
    void Load(const std::function<std::string(const std::string& key)>& read);
    // Writes every entry and clears the keys behind the last one.
    void Save(const std::function<void(const std::string& key, const std::string& value)>& write) const;

    // Puts path first; an entry of the same path moves up instead of doubling.
    void Add(const std::string& path);
    void Remove(std::size_t index);
    const std::vector<std::string>& Entries() const { return entries_; }

    // The menu text of entry index: "&1 path", ..., "1&0 path" (an "&" of the path doubled).
    static std::string MenuLabel(std::size_t index, const std::string& path);

private:
    std::vector<std::string> entries_;
};

}  // namespace app
