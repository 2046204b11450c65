// The builder's command line: an optional project file and the switches "compile", "quit", "target" and "pack".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "builder/pipeline/lzma_pack.h"  // DeltaPacking

namespace app {

struct CommandLine {
    // Lower-case switch name -> its value: "TRUE", or the parameter that followed it.
    std::map<std::string, std::string> switches;
    // The first parameter that is not a switch (and not the value of "target" or "pack").
    std::string projectFile;
    bool compile = false;
    bool quit = false;
    // Which patcher goes to the front of the patch program: "windows" (default) or "linux".
    std::string target = "windows";
    // How the delta member is compressed for this run: "deflate" or "lzma" (XZ); empty: as the settings say.
    std::string pack;
};

// Switches begin with "/" or "-" on Windows and with "-" only elsewhere, are
// matched without regard to case and may come in any order. On posix the
// project path keeps its case.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The packing a run uses: the "pack" switch's ("deflate" or "lzma") when given, else the
// settings'. False for any other value of the switch (nothing is built then).
[[nodiscard]] bool PackingForRun(const CommandLine& line, pipeline::DeltaPacking fromSettings,
                                 pipeline::DeltaPacking* packing);

}  // namespace app
