// Small text helpers of the utility library: case-blind comparison and file-finder patterns.
#pragma once

#include <string>

namespace util {

// True when a and b are equal without regard to case: ASCII letters and the
// letters of the Latin-1 range (as UTF-8), the characters of German texts.
bool EqualNoCase(const std::string& a, const std::string& b);

// Matches name against pattern the way the Windows file finder does: '*' any
// run of characters, '?' one character (or none at the end of the name or
// before a dot), case-blind. A '.' at the end or before '?' or '*' also
// matches the end of the name, so "*.*" and "a.*" find names without a dot
// and "*." finds exactly those; a '*' before a '.' never takes the last dot.
bool FinderMatch(const std::string& pattern, const std::string& name);

}  // namespace util
