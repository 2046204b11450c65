// Parsing the builder's command line.
#include "builder/app/command_line.h"

#include "platform/startup.h"  // Switches: the system's switch rules
#include "platform/text.h"     // AsciiLower

namespace app {

namespace {

// The switches whose values are not also file names.
constexpr const char* kTargetSwitch = "target";
constexpr const char* kPackSwitch = "pack";
// The switches of signing, whose values are files, sources and addresses as given.
constexpr const char* kSignSwitch = "sign";
constexpr const char* kSignPassSwitch = "signpass";
constexpr const char* kTimestampSwitch = "timestamp";

// The project path search asks this about the switch in front of a parameter. A new switch whose
// value is not a file name has to join this list, or its value could be taken for the project.
bool TakesValue(const std::string& name) {
    for (const char* s : {kTargetSwitch, kPackSwitch, kSignSwitch, kSignPassSwitch, kTimestampSwitch})
        if (name == s) return true;
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const platform::Switches parsed = platform::Switches::Parse(arguments);
    // Assigning by name means that a repeated switch keeps its last value.
    for (const platform::Switches::Switch& s : parsed.List())
        line.switches[s.name] = s.followed ? platform::AsciiLower(s.value) : s.value;
    // Case folds in the project path only where the system's paths ignore it.
    for (const platform::Switches::Parameter& parameter : parsed.Parameters()) {
        // With "-target linux demo.QzPatchStd" the word "linux" is passed over and the file is
        // taken; a file name right after "-compile" still counts, because "compile" is not in the
        // list.
        if (TakesValue(parameter.valueOf)) continue;
        line.projectFile = parameter.text;
        break;
    }
    line.compile = line.switches.count("compile") != 0;
    line.quit = line.switches.count("quit") != 0;
    // Without the switch the default "windows" stays. A bare "-target" stores "TRUE", which is
    // neither of the known targets, so the caller refuses it.
    const auto target = line.switches.find(kTargetSwitch);
    if (target != line.switches.end()) line.target = target->second;
    const auto pack = line.switches.find(kPackSwitch);
    if (pack != line.switches.end()) line.pack = pack->second;
    line.selfTest = line.switches.count("selftest") != 0;
    const struct {
        const char* name;
        std::string* value;
    } signing[] = {{kSignSwitch, &line.signing.certificate},
                   {kSignPassSwitch, &line.signing.passwordSource},
                   {kTimestampSwitch, &line.signing.timestampUrl}};
    // Reads the parsed list again instead of the map above, whose values are lower-cased: that
    // would spoil file names, environment variable names and URLs where case counts.
    for (const auto& s : parsed.List())
        for (const auto& wanted : signing)
            if (s.name == wanted.name) {
                if (s.followed) *wanted.value = s.value;
                else line.valuesMissing.push_back(s.name);
            }
    return line;
}

// The switch value arrives in lower case, so "LZMA" matches too. On false *packing is left as it
// was.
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

// Checks run from the plainest mistake to the combination of switches, and the first that fails
// supplies the reason. Callers must go by the return value: when the Linux check fails, *signing
// has already been filled.
bool SigningForRun(const CommandLine& line, const pipeline::SigningSettings& fromSettings,
                   pipeline::SigningSettings* signing, std::string* reason) {
    if (!line.valuesMissing.empty()) {
        *reason = "Schalter " + platform::SwitchFor(line.valuesMissing.front()) + " ohne Wert";
        return false;
    }
    const pipeline::SigningSettings& given = line.signing;
    // With both "signpass" and "timestamp" given but no "sign", the message names "signpass".
    if (given.certificate.empty() && (!given.passwordSource.empty() || !given.timestampUrl.empty())) {
        *reason = platform::SwitchFor(given.passwordSource.empty() ? kTimestampSwitch : kSignPassSwitch) +
                  " ohne " + platform::SwitchFor(kSignSwitch);
        return false;
    }
    if (!given.certificate.empty() && given.passwordSource.empty()) {
        *reason = platform::SwitchFor(kSignSwitch) + " ohne " + platform::SwitchFor(kSignPassSwitch) +
                  " (env:NAME oder file:PFAD)";
        return false;
    }
    if (!given.passwordSource.empty() && !pipeline::ValidPasswordSource(given.passwordSource)) {
        *reason = "Unbekannte Kennwortquelle: " + given.passwordSource + " (env:NAME oder file:PFAD)";
        return false;
    }
    *signing = given.certificate.empty() ? fromSettings : given;
    // Tests the settings just chosen, so signing that came from fromSettings is refused for a
    // Linux target as well.
    if (signing->Requested() && line.target == "linux") {
        *reason = "Ein Linux-Patch-Programm lässt sich nicht signieren (nur Windows-Programme)";
        return false;
    }
    return true;
}

}  // namespace app
