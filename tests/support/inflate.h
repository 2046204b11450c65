// Raw inflate of a Deflate stream for tests that check what was packed (needs zlib).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <string>

namespace qztest {

// The data of a raw Deflate stream of expected bytes, or "<inflate failed>" when the
// stream is damaged, holds another length or does not end exactly where the input ends.
inline std::string Inflate(const std::string& deflated, std::size_t expected) {
    std::string out(expected + 1, '\0');
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return "<inflate failed>";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.avail_in != 0 || out.size() - z.avail_out != expected) return "<inflate failed>";
    out.resize(expected);
    return out;
}

}  // namespace qztest
