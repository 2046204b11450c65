// Wires the patch run to the delta engine: apply without progress window, checksum in 10240-byte blocks.
#include "patcher/engine_services.h"

#include "delta/delta.h"

namespace patcher {

namespace {

int Apply(const std::string& oldPath, const std::string& deltaPath, const std::string& output) {
    return delta::RunApplyJob(oldPath, deltaPath, output);
}

bool Checksum(const std::string& path, std::uint32_t* crc) {
    return delta::FileChecksum(path, nullptr, crc, delta::kPatcherChecksumBlock) == platform::kOk;
}

}  // namespace

PatchServices EngineServices() {
    PatchServices services;
    services.applyDelta = &Apply;
    services.fileChecksum = &Checksum;
    services.replaceTarget = &ReplaceFileContent;
    return services;
}

}  // namespace patcher
