// libFuzzer entry: FuzzVersionProbe.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

// Hands each libFuzzer input unchanged to FuzzVersionProbe; returning 0 accepts it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    delta_test::FuzzVersionProbe(data, size);
    return 0;
}
