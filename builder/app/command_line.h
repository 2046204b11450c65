// The builder's command line: an optional project file and the switches "compile", "quit", "target", "pack",
// "sign", "signpass", "timestamp" and "selftest".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "builder/pipeline/lzma_pack.h"  // DeltaPacking
#include "builder/pipeline/signing.h"    // SigningSettings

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
    // "sign" FILE.p12, "signpass" env:NAME or file:PATH, "timestamp" URL: signing for this run
    // (values as given; an empty certificate leaves signing to the settings).
    pipeline::SigningSettings signing;
    // Switches of signing given without their value ("sign", "signpass", "timestamp").
    std::vector<std::string> valuesMissing;
    // "selftest": the patch program is tested before it is stored, whatever the settings say.
    bool selfTest = false;
};

// Switches begin with "/" or "-" on Windows and with "-" only elsewhere, are
// matched without regard to case and may come in any order. On posix the
// project path keeps its case.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The packing a run uses: the "pack" switch's ("deflate" or "lzma") when given, else the
// settings'. False for any other value of the switch (nothing is built then).
[[nodiscard]] bool PackingForRun(const CommandLine& line, pipeline::DeltaPacking fromSettings,
                                 pipeline::DeltaPacking* packing);

// The signing a run uses: the command line's when "sign" is given, else the settings'. False,
// with the German reason, for an incomplete or unknown request (nothing is built then): a
// switch without its value, "sign" without "signpass" or the other way round, "timestamp"
// without "sign", a password source other than env:NAME or file:PATH, or signing a Linux
// patch program.
[[nodiscard]] bool SigningForRun(const CommandLine& line, const pipeline::SigningSettings& fromSettings,
                                 pipeline::SigningSettings* signing, std::string* reason);

}  // namespace app
