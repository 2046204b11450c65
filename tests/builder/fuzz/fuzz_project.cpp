// libFuzzer program: the project file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "builder/project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    project::Project p;
    if (!project::ParseProjectText(std::string(reinterpret_cast<const char*>(data), size), &p)) return 0;
    // Whatever the file holds, the project keeps one text and one selection per outcome,
    // and what it loaded can be written again.
    if (p.texts.size() != project::kStandardTextCount || p.textSelections.size() != project::kStandardTextCount)
        std::abort();
    (void)project::ComposeProjectFile(p);
    return 0;
}
