// Program arguments on posix: argv as it is.
#include "platform/startup.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void UseUtf8Console() {}

}  // namespace platform
