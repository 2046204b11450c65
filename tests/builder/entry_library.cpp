// A tiny shared library with one entry point, for the library binding tests.
#include <cstdint>

#if defined(__GNUC__)
#define QZ_ENTRY_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QZ_ENTRY_EXPORT extern "C"
#endif

QZ_ENTRY_EXPORT std::int32_t QzEntryAnswer(std::int32_t value) { return value * 2 + 1; }
