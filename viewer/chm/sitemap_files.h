// Which objects of a help file hold its contents (.hhc) and its keyword index (.hhk).
#pragma once

#include <string>

namespace viewer {

class HelpFile;

struct SitemapFiles {
    std::string contents;  // "/Default.hhc", or empty when the file has none
    std::string index;     // "/Default.hhk", or empty
};

// The names the help compiler recorded in the file's "/#SYSTEM" object (records 0 and 1),
// rooted. A file without "/#SYSTEM" (or with a damaged one) has neither; a recorded object may
// still be missing, which reading it shows.
SitemapFiles FindSitemapFiles(const HelpFile& file);

}  // namespace viewer
