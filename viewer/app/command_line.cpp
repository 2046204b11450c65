// The title rule and the value rule of the viewer's command line.
#include "viewer/app/command_line.h"

#include "viewer/chm/text_rules.h"

namespace viewer {
namespace {

// The text after the earliest key in the line (case unchanged), or false without a key.
bool TextAfterKey(const std::string& line, const std::string& lowerLine, const std::string& name,
                  const std::string& switchChars, std::string* rest) {
    // npos is the largest size_t, so any hit compares below it and a switch character that finds
    // nothing leaves best alone.
    std::size_t best = std::string::npos;
    for (const char s : switchChars) {
        // The match needs no blank on either side, so "-titelHilfe" yields the text "Hilfe". The
        // name has to be passed in lower case.
        const std::size_t at = lowerLine.find(std::string(1, s) + name);
        if (at < best) best = at;
    }
    if (best == std::string::npos) return false;
    // The position found in lowerLine is used to cut line, so both must match byte for byte. For
    // -titel "Hilfe" at position 0 the cut is at 6, and the blank there is skipped below.
    std::string after = line.substr(best + 1 + name.size());
    const std::size_t first = after.find_first_not_of(' ');
    *rest = first == std::string::npos ? std::string() : after.substr(first);
    return true;
}

std::string TitleRule(const std::string& line, const std::string& lowerLine, const std::string& switchChars) {
    std::string rest;
    if (!TextAfterKey(line, lowerLine, "titel", switchChars, &rest) || rest.empty()) return {};
    if (rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        // The length excludes both quotes: in "Hilfe" the closing one is at 6, giving 5
        // characters. Without a closing quote the title runs to the end of the line.
        return rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    // Unquoted (the builder never writes one): up to the next blank.
    return rest.substr(0, rest.find(' '));
}

std::string ValueRule(const std::string& line, const std::string& lowerLine, const std::string& name,
                      const std::string& switchChars) {
    std::string rest;
    if (!TextAfterKey(line, lowerLine, name, switchChars, &rest) || rest.empty()) return {};
    std::string value;
    if (rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        // Both quotes stay on here because the trimming below removes them, along with any doubled
        // ones.
        value = close == std::string::npos ? rest : rest.substr(0, close + 1);
    } else {
        value = rest.substr(0, rest.find(' '));
    }
    const std::size_t first = value.find_first_not_of('"');
    if (first == std::string::npos) return {};
    const std::size_t last = value.find_last_not_of('"');
    value = value.substr(first, last - first + 1);
    // Blanks go after the quotes, so "a.chm " in quotes ends as a.chm; a value of blanks alone
    // becomes empty.
    const std::size_t end = value.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : value.substr(0, end + 1);
}

}  // namespace

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += ' ';
        // Quoting lets ValueRule read my help.chm back as one value instead of stopping at the
        // blank.
        if (a.empty() || a.find(' ') != std::string::npos) line += '"' + a + '"';
        else line += a;
    }
    return line;
}

ViewerOptions ParseViewerCommandLine(const std::string& line, const std::string& switchChars) {
    const std::string lower = LowerCp1252(line);
    ViewerOptions o;
    o.title = TitleRule(line, lower, switchChars);
    o.helpFile = ValueRule(line, lower, "chmfile", switchChars);
    o.topic = ValueRule(line, lower, "htmlfile", switchChars);
    o.homePage = ValueRule(line, lower, "startfile", switchChars);
    return o;
}

void ApplyViewerDefaults(const std::string& programFolder, ViewerOptions* options) {
    if (options->helpFile.find("..") != std::string::npos) options->helpFile = programFolder + options->helpFile;
    // A title given as "" also counts as empty here, so the other three options are replaced even
    // when they were given.
    if (options->title.empty()) {
        options->title = kDefaultTitle;
        options->helpFile = kDefaultHelpFile;
        options->topic = kDefaultTopic;
        options->homePage = kDefaultTopic;
    }
}

}  // namespace viewer
