// The viewer's command line: four options found anywhere in the raw line, and their defaults.
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct ViewerOptions {
    std::string title;     // "titel": caption of the main window
    std::string helpFile;  // "chmfile"
    std::string topic;     // "htmlfile": shown first; replaced by a hand-over
    std::string homePage;  // "startfile": the Start button's target
};

constexpr char kDefaultTitle[] = "Vistrel3";
constexpr char kDefaultHelpFile[] = "installer.chm";
constexpr char kDefaultTopic[] = "hilfe.html";

// The raw line as the program's arguments give it on posix: joined by blanks, an argument with
// a blank (or an empty one) written in double quotes.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Reads the options from the raw line. Keys are the option names after one of the switch
// characters in switchChars ("/-" on Windows, "-" on posix), compared without regard to case;
// the earliest occurrence wins. The title is the quoted text after its key; the other values
// run to the closing quote or the next blank. No defaults are applied here.
ViewerOptions ParseViewerCommandLine(const std::string& line, const std::string& switchChars);

// First start only: a help file value holding ".." gets the program folder (with its trailing
// separator) in front; then an empty title gives all four defaults, replacing the rest.
void ApplyViewerDefaults(const std::string& programFolder, ViewerOptions* options);

}  // namespace viewer
