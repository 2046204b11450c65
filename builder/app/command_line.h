// The builder's command line: an optional project file and the switches "compile", "quit" and "target".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    // Lower-case switch name -> its value: "TRUE", or the parameter that followed it.
    std::map<std::string, std::string> switches;
    // The first parameter that is not a switch (and not the value of "target").
    std::string projectFile;
    bool compile = false;
    bool quit = false;
    // Which patcher goes to the front of the patch program: "windows" (default) or "linux".
    std::string target = "windows";
};

// Switches begin with "/" or "-" on Windows and with "-" only elsewhere, are
// matched without regard to case and may come in any order. On posix the
// project path keeps its case.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace app
