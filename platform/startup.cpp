// Switch rules shared by both backends.
#include "platform/startup.h"

#include <utility>

#include "platform/file.h"  // IsPathSeparator
#include "platform/text.h"  // AsciiLower, FoldPathCase

namespace platform {

namespace {

// Windows is the platform whose separators include the backslash.
bool WindowsRules() { return IsPathSeparator('\\'); }

}  // namespace

bool IsSwitchArgument(const std::string& argument) {
    if (argument.empty()) return false;
    return argument[0] == '-' || (argument[0] == '/' && WindowsRules());
}

std::string SwitchFor(const std::string& name) { return (WindowsRules() ? "/" : "-") + name; }

std::string FoldSwitchValue(const std::string& value) {
    return WindowsRules() ? FoldPathCase(value) : value;
}

Switches Switches::Parse(const std::vector<std::string>& arguments) {
    Switches s;
    std::size_t open = std::string::npos;  // the switch still waiting for its value
    for (const std::string& argument : arguments) {
        if (IsSwitchArgument(argument)) {
            const std::string name = AsciiLower(argument.substr(1));
            std::size_t index = 0;
            while (index < s.switches_.size() && s.switches_[index].name != name) ++index;
            if (index == s.switches_.size()) s.switches_.push_back({name, kSwitchGiven, false});
            else s.switches_[index] = {name, kSwitchGiven, false};
            open = index;
            continue;
        }
        Parameter parameter{FoldSwitchValue(argument), std::string()};
        if (open != std::string::npos) {
            Switch& taker = s.switches_[open];
            taker.value = parameter.text;
            taker.followed = true;
            parameter.valueOf = taker.name;
            open = std::string::npos;
        }
        s.parameters_.push_back(std::move(parameter));
    }
    return s;
}

const std::string* Switches::Find(const std::string& name) const {
    for (const Switch& s : switches_)
        if (s.name == name) return &s.value;
    return nullptr;
}

std::string DefaultBrowseFolder() { return WindowsRules() ? "C:\\" : "/"; }

}  // namespace platform
