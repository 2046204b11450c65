// The properties the fuzzers check, callable from the fuzz programs and from the seed replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace delta_test {

// Applying any bytes as a delta to any old file ends in success or failure, never
// outside the buffers. Byte 0 chooses how (correct header, old file in chunks),
// bytes 1-2 the old file's length; the old file follows, then the delta.
void FuzzApplyDelta(const std::uint8_t* data, std::size_t size);

// Creation from any pair equals the literal algorithm, and its delta rebuilds the
// new file. Bytes 0-1 give the old file's length; the new file follows it.
void FuzzCreateDelta(const std::uint8_t* data, std::size_t size);

// The version readers take any bytes as a PE image or a type library without harm.
void FuzzVersionProbe(const std::uint8_t* data, std::size_t size);

}  // namespace delta_test
