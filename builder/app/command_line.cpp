// Parsing the builder's command line.
#include "builder/app/command_line.h"

#include <cctype>

#include "platform/startup.h"  // IsSwitchArgument, FoldSwitchValue

namespace app {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The one switch whose value is not also a file name.
constexpr const char* kTargetSwitch = "target";

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::string lastSwitch;
    for (const std::string& argument : arguments) {
        if (platform::IsSwitchArgument(argument)) {
            lastSwitch = Lower(argument.substr(1));
            line.switches[lastSwitch] = "TRUE";
            continue;
        }
        // Case folds only where the system's paths ignore it.
        const std::string parameter = platform::FoldSwitchValue(argument);
        const bool isTargetValue = lastSwitch == kTargetSwitch;
        if (!lastSwitch.empty()) {
            line.switches[lastSwitch] = Lower(parameter);
            lastSwitch.clear();
        }
        if (!isTargetValue && line.projectFile.empty()) line.projectFile = parameter;
    }
    line.compile = line.switches.count("compile") != 0;
    line.quit = line.switches.count("quit") != 0;
    const auto target = line.switches.find(kTargetSwitch);
    if (target != line.switches.end()) line.target = target->second;
    return line;
}

}  // namespace app
