// libFuzzer program: the trailer reader on arbitrary bytes.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
    return qzfuzz::Trailer(data, size);
}
