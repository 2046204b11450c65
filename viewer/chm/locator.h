// Finding the help file a command line names, and the "its:" addresses of its topics.
#pragma once

#include <functional>
#include <string>

namespace viewer {

// A located help file path longer than this is not supported (the browser panes keep the path
// in a buffer of 260 characters).
constexpr std::size_t kMaxHelpPathChars = 259;
// A topic URL needs the terminating zero of a 520-byte buffer.
constexpr std::size_t kMaxTopicUrlBytes = 519;

// Where the locator looks besides the name itself. The defaults are the system's places;
// tests replace them.
struct LocatorPlaces {
    std::string programFolder;  // with trailing separator
    std::string currentFolder;  // with trailing separator
    // The "HTML Help" place: HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\HTML Help", a value
    // named after the help file giving its folder (the per-user registry store on posix).
    std::function<bool(const std::string& baseName, std::string* folder)> htmlHelpFolder;
    // "SharedDir" of "Software\Microsoft\Windows\CurrentVersion\Setup", or the Windows folder.
    std::function<std::string()> sharedFolder;
    // The "hh.ini" profile file (on posix beside the per-user registry store).
    std::string hhIniPath;
    // Shown when an "hh.ini" entry carries a message: true for OK (look again), false for Cancel.
    std::function<bool(const std::string& message)> askAgain;

    static LocatorPlaces System();
};

// The full path of the help file, or false. Steps, first hit wins: the name itself; the base
// name beside the program; the base name in the current folder; the "HTML Help" place; the
// shared folder's "Help" folder; the "hh.ini" entry "[files] <base name>=<path>,<message>".
[[nodiscard]] bool LocateHelpFile(const std::string& name, const LocatorPlaces& places, std::string* path);

// "its:<help file>::<topic>", both unchanged; false when it would not fit kMaxTopicUrlBytes or
// there is no located path.
[[nodiscard]] bool MakeTopicUrl(const std::string& helpFilePath, const std::string& topic, std::string* url);

// An "its:" address as the browser hands it over (percent-encoded) split into the help file
// path and the object path inside it (rooted: a leading "/" is added when missing). An address
// without "::" names an object of the current help file: helpFile is then empty.
struct ItsAddress {
    std::string helpFile;
    std::string object;
};
[[nodiscard]] bool ParseItsUrl(const std::string& url, ItsAddress* address);

// %XX sequences decoded; a "%" not followed by two hex digits stays as it is.
std::string PercentDecode(const std::string& text);

// The MIME type the browser needs for an object, by its extension ("text/html", "text/css",
// "image/gif", ...; "application/octet-stream" when unknown).
std::string MimeTypeOf(const std::string& objectPath);

}  // namespace viewer
