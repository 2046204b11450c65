// A program's windows as an assistive program reads them (Linux): the program runs on a private
// session bus beside the accessibility bus, tests/support/a11y_tree.py walks its tree over AT-SPI
// and prints it, and the dump is parsed here.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qztest {

struct AccessibleNode {
    int depth = 0;
    std::string role;
    std::string name;
    std::string states;  // "showing,selected,checked,focused,enabled" as far as they hold
    bool Has(const std::string& state) const {
        return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
};

struct AccessibleWindow {
    std::string role;
    std::string name;
    std::vector<AccessibleNode> nodes;  // the window itself first
};

// One look at the program: every window it has.
using AccessibleDump = std::vector<AccessibleWindow>;

inline std::vector<AccessibleDump> ParseAccessibleDumps(const std::string& output) {
    std::vector<AccessibleDump> dumps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (;;) {
            const auto tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields[0] == "dump") {
            dumps.emplace_back();
        } else if (fields[0] == "window" && fields.size() >= 3 && !dumps.empty()) {
            dumps.back().push_back({fields[1], fields[2], {}});
        } else if (fields.size() >= 4 && !dumps.empty() && !dumps.back().empty()) {
            AccessibleNode node;
            node.depth = std::atoi(fields[0].c_str());
            node.role = fields[1];
            node.name = fields[2];
            node.states = fields[3];
            dumps.back().back().nodes.push_back(node);
        }
    }
    return dumps;
}

// The roles of what a person operates or reads as a control: each must carry a name. Containers
// (panels, fillers, scroll panes), scroll bars, separators and the bars holding menus and tools
// are no controls of their own.
inline bool NeedsName(const std::string& role) {
    static const std::set<std::string> roles = {
        "push button", "toggle button", "check box",  "radio button", "text",       "password text",
        "combo box",   "list",          "list item",  "table",        "table cell", "tree table",
        "page tab list", "page tab",    "progress bar", "slider",     "spin button", "menu",
        "menu item",   "check menu item", "radio menu item", "dialog", "alert",     "frame"};
    return roles.count(role) != 0;
}

// "role at depth N" for every control of the window without a name. The popup of a combo box is
// part of it, named or not, as in every GTK program.
inline std::vector<std::string> UnnamedControls(const AccessibleWindow& window) {
    std::vector<std::string> unnamed;
    std::vector<std::string> parents;  // the roles on the way down to the node
    for (const AccessibleNode& node : window.nodes) {
        parents.resize(static_cast<std::size_t>(node.depth));
        const bool inCombo = !parents.empty() && parents.back() == "combo box";
        if (NeedsName(node.role) && node.name.empty() && !inCombo)
            unnamed.push_back(node.role + " at depth " + std::to_string(node.depth));
        parents.push_back(node.role);
    }
    return unnamed;
}

inline const AccessibleNode* FindNode(const AccessibleWindow& window, const std::string& role,
                                      const std::string& name) {
    for (const AccessibleNode& node : window.nodes)
        if (node.role == role && node.name == name) return &node;
    return nullptr;
}

// The children of the first node of that role and name (one level below it).
inline std::vector<AccessibleNode> ChildrenOf(const AccessibleWindow& window, const std::string& role,
                                              const std::string& name) {
    std::vector<AccessibleNode> children;
    for (std::size_t i = 0; i < window.nodes.size(); ++i) {
        if (window.nodes[i].role != role || window.nodes[i].name != name) continue;
        for (std::size_t j = i + 1; j < window.nodes.size() && window.nodes[j].depth > window.nodes[i].depth; ++j)
            if (window.nodes[j].depth == window.nodes[i].depth + 1) children.push_back(window.nodes[j]);
        break;
    }
    return children;
}

inline const AccessibleWindow* FindWindow(const AccessibleDump& dump, const std::string& role, const std::string& name) {
    for (const AccessibleWindow& window : dump)
        if (window.role == role && window.name == name) return &window;
    return nullptr;
}

// Runs program (a shell command line) with the environment ("NAME=value ...", the display among
// them) on a private session bus, where the accessibility bus starts on demand, walks its tree with
// the given steps (see a11y_tree.py) and ends it. *status is the walker's exit status (0 when every
// step was carried out).
inline std::vector<AccessibleDump> ReadAccessibleTree(const std::string& environment, const std::string& program,
                                                      const std::string& steps, int* status,
                                                      std::string* errors = nullptr) {
    const std::string walker = std::string(QZ_SOURCE_DIR) + "/tests/support/a11y_tree.py";
    const std::string errorFile = std::string(QZ_BINARY_DIR) + "/a11y-" + std::to_string(getpid()) + ".err";
    const std::string script = program + " & program=$!; /usr/bin/python3 '" + walker +
                               "' $program " + steps + "; status=$?; kill $program 2>/dev/null; wait $program; exit $status";
    std::string quoted = "'";
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command =
        "dbus-run-session -- env -u NO_AT_BRIDGE " + environment + " sh -c " + quoted + " 2>'" + errorFile + "'";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        const int ended = pclose(pipe);
        *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    } else {
        *status = -1;
    }
    if (errors) {
        std::FILE* in = std::fopen(errorFile.c_str(), "rb");
        if (in) {
            char buffer[4096];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) errors->append(buffer, got);
            std::fclose(in);
        }
    }
    std::remove(errorFile.c_str());
    return ParseAccessibleDumps(output);
}

}  // namespace qztest
