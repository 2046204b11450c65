// What the help compiler recorded about a help file in its "/#SYSTEM" object: where its contents
// (.hhc) and keyword index (.hhk) are, the topic it opens at and its title.
#pragma once

#include <string>

namespace viewer {

class HelpFile;

struct SystemRecords {
    std::string contents;      // "/Default.hhc" (rooted), or empty when the file has none
    std::string index;         // "/Default.hhk", or empty
    std::string defaultTopic;  // "/index.html", or empty
    std::string title;         // as recorded (code page 1252 in the files of this viewer), or empty
};

// Records 0 to 3 of "/#SYSTEM" (a version, then records of a 16-bit code, a 16-bit length and the
// data). A file without "/#SYSTEM" (or with a damaged one) has none of them; a recorded object
// may still be missing, which reading it shows.
SystemRecords ReadSystemRecords(const HelpFile& file);

}  // namespace viewer
