// The recent-file list.
#include "builder/app/recent_files.h"

#include <algorithm>

#include "platform/file.h"  // SamePath

namespace app {

namespace {

// Index 0 gives "File1" and index 9 gives "File10". Load and Save both build their keys here, so
// they agree on the names.
std::string Key(std::size_t index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFiles::Load(const std::function<std::string(const std::string& key)>& read) {
    entries_.clear();
    for (std::size_t i = 0; i < kCapacity; ++i) {
        const std::string path = read(Key(i));
        // A gap cuts off what follows it: with File1 and File3 set but File2 empty, only File1 is
        // loaded.
        if (path.empty()) break;
        entries_.push_back(path);
    }
}

void RecentFiles::Save(const std::function<void(const std::string& key, const std::string& value)>& write) const {
    // All ten keys are written each time. With three entries, File4 to File10 become empty, so
    // older paths do not come back at the next Load.
    for (std::size_t i = 0; i < kCapacity; ++i) write(Key(i), i < entries_.size() ? entries_[i] : std::string());
}

void RecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&path](const std::string& entry) { return platform::SamePath(entry, path); }),
                   entries_.end());
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kCapacity) entries_.resize(kCapacity);
}

void RecentFiles::Remove(std::size_t index) {
    if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string RecentFiles::MenuLabel(std::size_t index, const std::string& path) {
    // Index 0 gives "1" and the label start "&1 "; index 9 gives "10", split into "1" and "0" for
    // "1&0 ".
    const std::string number = std::to_string(index + 1);
    // The mnemonic is the last digit, as in "1&0".
    std::string label = number.substr(0, number.size() - 1) + "&" + number.back() + " ";
    for (char c : path) label += c == '&' ? std::string("&&") : std::string(1, c);
    return label;
}

}  // namespace app
