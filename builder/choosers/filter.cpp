// The choosers' filter and initial path texts.
#include "builder/choosers/filter.h"

#include "platform/file.h"

namespace choosers {

// Works in two steps: cut the text at the bars, then join neighbouring parts into pairs.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start < filter.size()) {
        const auto bar = filter.find('|', start);
        const auto end = bar == std::string::npos ? filter.size() : bar;
        // Two bars in a row leave an empty part, which ends the list; a text that starts with a
        // bar therefore gives no pairs.
        if (end == start) break;  // "||" ends the list
        parts.push_back(filter.substr(start, end - start));
        // Without a further bar, end is the text's size, so start moves past it and the loop
        // stops.
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // The condition i + 1 < size skips an odd last part: three parts give one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

std::string ToolkitWildcard(const std::string& filter) {
    std::string wildcard;
    for (const auto& [name, pattern] : SplitFilter(filter)) {
        if (!wildcard.empty()) wildcard += '|';
        // Each pattern may be a list separated by ";".
        std::string patterns;
        std::string::size_type start = 0;
        while (start <= pattern.size()) {
            const auto semicolon = pattern.find(';', start);
            const auto end = semicolon == std::string::npos ? pattern.size() : semicolon;
            const std::string one = pattern.substr(start, end - start);
            if (!patterns.empty()) patterns += ';';
            patterns += one == "*.*" ? "*" : one;
            if (semicolon == std::string::npos) break;
            start = semicolon + 1;
        }
        wildcard += name + '|' + patterns;
    }
    return wildcard;
}

void SplitInitialPath(const std::string& initial, std::string* folder, std::string* name) {
    folder->clear();
    name->clear();
    if (initial.empty()) return;
    // An existing folder counts as a folder even without a trailing separator; otherwise its last
    // part would be taken for a file name.
    if (platform::IsPathSeparator(initial.back()) || platform::IsFolder(initial)) {
        *folder = initial;
        return;
    }
    *folder = platform::FolderPart(initial);
    *name = platform::FileNamePart(initial);
}

}  // namespace choosers
