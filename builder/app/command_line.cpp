// Parsing the builder's command line.
#include "builder/app/command_line.h"

#include "platform/startup.h"  // Switches: the system's switch rules
#include "platform/text.h"     // AsciiLower

namespace app {

namespace {

// The switches whose values are not also file names.
constexpr const char* kTargetSwitch = "target";
constexpr const char* kPackSwitch = "pack";

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const platform::Switches parsed = platform::Switches::Parse(arguments);
    for (const platform::Switches::Switch& s : parsed.List())
        line.switches[s.name] = s.followed ? platform::AsciiLower(s.value) : s.value;
    // Case folds in the project path only where the system's paths ignore it.
    for (const platform::Switches::Parameter& parameter : parsed.Parameters()) {
        if (parameter.valueOf == kTargetSwitch || parameter.valueOf == kPackSwitch) continue;
        line.projectFile = parameter.text;
        break;
    }
    line.compile = line.switches.count("compile") != 0;
    line.quit = line.switches.count("quit") != 0;
    const auto target = line.switches.find(kTargetSwitch);
    if (target != line.switches.end()) line.target = target->second;
    const auto pack = line.switches.find(kPackSwitch);
    if (pack != line.switches.end()) line.pack = pack->second;
    return line;
}

bool PackingForRun(const CommandLine& line, pipeline::DeltaPacking fromSettings, pipeline::DeltaPacking* packing) {
    if (line.pack.empty()) {
        *packing = fromSettings;
    } else if (line.pack == "deflate") {
        *packing = pipeline::DeltaPacking::kDeflate;
    } else if (line.pack == "lzma") {
        *packing = pipeline::DeltaPacking::kXz;
    } else {
        return false;
    }
    return true;
}

}  // namespace app
