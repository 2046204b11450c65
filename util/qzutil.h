/* The exports of the utility library QzUtil: ZIP archive operations and the task terminator. */
#ifndef QZ_UTIL_QZUTIL_H
#define QZ_UTIL_QZUTIL_H

#include <stdint.h>

/* Every text is an 8-bit string in the platform's encoding (UTF-8 on Linux,
 * the ANSI code page on Windows). Results are 32-bit status values: 0 success,
 * 1 present or not found, -1 failure, -10 a task that had to end did not.
 * No export lets a failure escape; each shows its own message box instead. */

#if defined(QZ_UTIL_BUILDING) && defined(__GNUC__)
#define QZ_UTIL_API __attribute__((visibility("default")))
#else
#define QZ_UTIL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An open archive; null means none. The caller owns it from UTOpenArchive until
 * it hands it to UTCloseArchive, exactly once. */
typedef void* UTArchive;

/* Opens the archive at path, or creates a new one there when nothing exists at
 * path. password may be null or empty; when set, members added later are
 * encrypted with it and members extracted later decrypted. Null on failure,
 * after a box that says why. */
QZ_UTIL_API UTArchive UTOpenArchive(const char* path, const char* password);

/* Writes the central directory of a new or changed archive and frees the
 * handle, also when writing failed. 0 written (or nothing to write, also for a
 * null handle), -1 the archive could not be written, after a box that says so;
 * the file then stays as it was. Callers that take no result may ignore it. */
QZ_UTIL_API int32_t UTCloseArchive(UTArchive archive);

/* Adds the file at path as member folder\name (folder may be null or empty).
 * flags bit 0: replace an existing member of that name; clear: keep it.
 * 0 added, 1 a member of that name exists and was kept, -1 failure. */
QZ_UTIL_API int32_t UTZipAddFile(UTArchive archive, const char* path, const char* folder, int32_t flags);

/* Deletes the member folder\name, name taken from path. 0 done (also when no
 * member matched), -1 no usable archive. */
QZ_UTIL_API int32_t UTZipDeleteFile(UTArchive archive, const char* path, const char* folder);

/* Extracts the member called name (folder part included) into destination,
 * recreating its stored folders. A null or empty name that no member has
 * extracts every member. 0 extracted, 1 no member of that name, -1 failure.
 * reserved is not used. */
QZ_UTIL_API int32_t UTZipExtractFile(UTArchive archive, const char* name, const char* destination, int32_t reserved);

/* Adds every file below folder whose name (and every subfolder whose name)
 * matches pattern, replacing members of the same name. With includeFolderName
 * (its low byte non-zero) the member names begin with the folder's own name.
 * Always 1. */
QZ_UTIL_API int32_t UTZipAddDirectory(UTArchive archive, const char* folder, const char* pattern,
                                      int32_t includeFolderName);

/* Ends the programs that the task list file describes. 0 all tasks done,
 * -10 a task marked "TerminateSetup" could not be ended, -1 no task list file. */
QZ_UTIL_API int32_t UTKillTasks(const char* taskListPath);

/* Function-pointer types for callers that look the exports up at run time. */
typedef UTArchive (*UTOpenArchiveProc)(const char*, const char*);
typedef int32_t (*UTCloseArchiveProc)(UTArchive);
typedef int32_t (*UTZipAddFileProc)(UTArchive, const char*, const char*, int32_t);
typedef int32_t (*UTZipDeleteFileProc)(UTArchive, const char*, const char*);
typedef int32_t (*UTZipExtractFileProc)(UTArchive, const char*, const char*, int32_t);
typedef int32_t (*UTZipAddDirectoryProc)(UTArchive, const char*, const char*, int32_t);
typedef int32_t (*UTKillTasksProc)(const char*);

#ifdef __cplusplus
}
#endif

#endif /* QZ_UTIL_QZUTIL_H */
