// The choosers' filter text ("name|pattern|...||") split into pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace choosers {

// "A (*.x)|*.x|B|*.*||" -> {{"A (*.x)", "*.x"}, {"B", "*.*"}}; a name without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);

// The filter as the toolkit's file dialog takes it ("name|pattern|name|pattern", no "||"), the names
// kept. A pattern "*.*" means every file, as on Windows; toolkits that match it literally would hide
// every name without a dot (Linux programs), so it is handed over as "*".
std::string ToolkitWildcard(const std::string& filter);

// The initial path split as a file dialog takes it: a path ending in a separator is
// a folder; otherwise the folder and the file name of the path.
void SplitInitialPath(const std::string& initial, std::string* folder, std::string* name);

}  // namespace choosers
