// Text rules the viewer applies to help-file bytes: CP1252 upper-casing and the case-blind find.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// The byte upper-cased by the rules of code page 1252 (a-z, the accented letters, š, œ, ž, ÿ).
char UpperCp1252(char c);
// A copy lower-cased by the same rules.
std::string LowerCp1252(std::string_view text);

// The index of the first match of pattern in text at or after start, both compared upper-cased
// by code page 1252; -1 when there is none. A negative start counts as 0; an empty pattern
// matches at start when start lies inside the text.
long FindNoCase(std::string_view text, std::string_view pattern, long start = 0);

}  // namespace viewer
