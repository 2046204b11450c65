// What a program learns from the system at start: its arguments and how switches look there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its own name, UTF-8. On Windows they come from the
// wide command line (argc/argv are not used); on posix they are argv[1..].
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The value of a variable of the program's environment (UTF-8); false when it is not set.
bool EnvironmentValue(const std::string& name, std::string* value);

// True for an argument written as a switch: "/" or "-" first on Windows, "-" only on
// posix (where "/" begins an absolute path).
bool IsSwitchArgument(const std::string& argument);

// A switch as a program writes it for another one: "/name" on Windows, "-name" on posix.
std::string SwitchFor(const std::string& name);

// A switch's value as a program compares it: lower case on Windows, whose paths
// ignore case, unchanged on posix, whose paths do not.
std::string FoldSwitchValue(const std::string& value);

// A command line read by the switch rules: every argument written as a switch names
// one, its name ASCII lower-cased, with the value kSwitchGiven; the next argument that
// is not a switch becomes the latest switch's value instead, folded by FoldSwitchValue.
// A switch given twice keeps its first place and takes what follows its last mention.
class Switches {
public:
    // The value of a switch that no parameter followed.
    static constexpr const char* kSwitchGiven = "TRUE";

    struct Switch {
        std::string name;
        std::string value;
        bool followed = false;  // the value is the parameter that followed the switch
    };
    // An argument that is not a switch, folded by FoldSwitchValue.
    struct Parameter {
        std::string text;
        std::string valueOf;  // the switch whose value it became; empty when none was waiting
    };

    static Switches Parse(const std::vector<std::string>& arguments);
    // The switch's value, or nullptr when it was not given.
    const std::string* Find(const std::string& name) const;
    // The switches in the order of their first mention.
    const std::vector<Switch>& List() const { return switches_; }
    // Every parameter in command-line order, those that became values included.
    const std::vector<Parameter>& Parameters() const { return parameters_; }

private:
    std::vector<Switch> switches_;
    std::vector<Parameter> parameters_;
};

// The folder a folder choice starts at when nothing was chosen before: "C:\" on
// Windows, "/" on posix.
std::string DefaultBrowseFolder();

// True when the program can open windows: on posix a display is named (DISPLAY or
// WAYLAND_DISPLAY); on Windows the desktop takes a window (not so in a session without
// one, such as Wine without a display).
bool WindowSystemAvailable();

// Lets a windowed program started from a console write its standard output and error
// there: on Windows, streams that lead nowhere are attached to the parent's console
// (streams redirected to a file or a pipe stay as they are). True when the program's
// standard output leads to what its starter gave it, which a windowed Windows program has
// only so; false on posix, where every program simply inherits its streams.
bool UseParentConsole();

// Makes the console show the UTF-8 text a command-line tool writes (a no-op on posix,
// where terminals take UTF-8 already).
void UseUtf8Console();

// Lets the system's messages (the reasons after a failed file operation) speak the
// user's language. Every program calls it first thing in main. Only messages
// follow the user: numbers, character classes and file formats stay as they are
// (on posix only LC_MESSAGES is taken from the environment; Windows words its
// messages in the user's language already).
void UseUserMessageLanguage();

// The user's language as a Windows language id (such as 0x0407 for German in Germany),
// which picks among a program's resources in several languages: on Windows the user's
// interface language; on posix the language of the locale that names the messages' (the
// first of LC_ALL, LC_MESSAGES and LANG that is set). 0 when there is none (the "C" and
// "POSIX" locales) or the language is not known.
std::uint16_t UserLanguageId();
// The language id of a locale name "language[_COUNTRY][.codeset][@modifier]" ("de_AT.UTF-8"
// gives 0x0C07); a country without an id of its own takes its language's default; 0 for
// a language not known.
std::uint16_t LanguageIdOfLocale(const std::string& locale);

}  // namespace platform
