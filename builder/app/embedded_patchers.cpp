// The embedded patcher images: symbols of the generated .incbin sources.
#include "builder/app/embedded_patchers.h"

#include "builder/pipeline/build_pipeline.h"
#include "platform/resource.h"

extern "C" {
extern const unsigned char qz_patcher_windows[];
extern const unsigned char qz_patcher_windows_end[];
extern const unsigned char qz_patcher_linux[];
extern const unsigned char qz_patcher_linux_end[];
}

namespace app {

namespace {

void RegisterImage(int id, const unsigned char* begin, const unsigned char* end) {
    // An image that was absent at build time is an empty run: the resource stays missing.
    if (end > begin)
        platform::RegisterResource(pipeline::kPatcherResourceType, id, begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

void RegisterEmbeddedPatchers() {
    RegisterImage(pipeline::kWindowsPatcherId, qz_patcher_windows, qz_patcher_windows_end);
    RegisterImage(pipeline::kLinuxPatcherId, qz_patcher_linux, qz_patcher_linux_end);
}

}  // namespace app
