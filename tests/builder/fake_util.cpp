// A stand-in for QzUtil with the four archive exports the builder binds, over libzip.
// Built twice: complete, and without UTZipAddDirectory (QZ_FAKE_WITHOUT_ADD_DIRECTORY).
#include <zip.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

#define QZ_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

QZ_FAKE_EXPORT void* UTOpenArchive(const char* path, const char* /*password*/) {
    struct stat st {};
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    int error = 0;
    return zip_open(path, ZIP_CREATE, &error);
}

QZ_FAKE_EXPORT std::int32_t UTCloseArchive(void* archive) {
    // The handle is freed whether or not the archive could be written.
    if (archive == nullptr || zip_close(static_cast<zip_t*>(archive)) == 0) return 0;
    zip_discard(static_cast<zip_t*>(archive));
    return -1;
}

QZ_FAKE_EXPORT std::int32_t UTZipAddFile(void* archive, const char* path, const char* /*folder*/,
                                         std::int32_t /*flags*/) {
    if (archive == nullptr) return -1;
    zip_t* zip = static_cast<zip_t*>(archive);
    zip_source_t* source = zip_source_file(zip, path, 0, -1);
    if (source == nullptr) return -1;
    std::string name(path);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return -1;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    return 0;
}

#ifndef QZ_FAKE_WITHOUT_ADD_DIRECTORY
QZ_FAKE_EXPORT std::int32_t UTZipAddDirectory(void*, const char*, const char*, std::int32_t) { return 1; }
#endif
