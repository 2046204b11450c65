// Wires the patch run to the delta engine: apply without progress window, checksum in 10240-byte blocks.
#include "patcher/engine_services.h"

#include "delta/delta.h"

namespace patcher {

namespace {

bool Checksum(const std::string& path, std::uint32_t* crc) {
    return delta::FileChecksum(path, nullptr, crc, delta::kPatcherChecksumBlock) == platform::kOk;
}

}  // namespace

PatchServices EngineServices() {
    PatchServices services;
    services.applyDelta = &delta::RunApplyJob;
    services.fileChecksum = &Checksum;
    services.replaceTarget = &ReplaceFileContent;
    return services;
}

}  // namespace patcher
