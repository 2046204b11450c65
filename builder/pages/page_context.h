// What the pages need from the program that makes them, handed to them when they are made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "builder/pipeline/program_places.h"  // ProgramPlaces

namespace pipeline {
class BuildPipeline;
}

namespace pages {

struct PageContext {
    // The program folder (Tools, the help file) and where projects and build folders go.
    pipeline::ProgramPlaces places;
    // Where QzUtil is looked for; empty: the program folder, then the system.
    std::vector<std::string> libraryCandidates;
    // Which patcher image goes in front of the patch program; 0: the pipeline's own choice.
    int patcherResourceId = 0;
    // The build log also goes to stdout, so that a build script sees the status lines.
    bool echoStatusLines = false;
    // Gives the pipeline the application's choices for the next build (delta packing, signing,
    // the self-test: the settings', or the command line's where it names them).
    std::function<void(pipeline::BuildPipeline&)> prepareBuild;
    // The window is busy (true) or free again (false) around a build.
    std::function<void(bool)> setBusy;
};

}  // namespace pages
