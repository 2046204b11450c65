// The choosers' filter text ("name|pattern|...||") split into pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace choosers {

// "A (*.x)|*.x|B|*.*||" -> {{"A (*.x)", "*.x"}, {"B", "*.*"}}; a name without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);

// The initial path split as a file dialog takes it: a path ending in a separator is
// a folder; otherwise the folder and the file name of the path.
void SplitInitialPath(const std::string& initial, std::string* folder, std::string* name);

}  // namespace choosers
