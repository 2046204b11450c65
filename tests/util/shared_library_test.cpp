// The shared library as a caller sees it: exactly the seven exports, loadable by file name and working.
#include <dlfcn.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "util/qzutil.h"
#include "util_test_support.h"

namespace {

// Checks the built library from outside in two ways. One test turns the output of nm into a set of
// names and compares it with the expected seven, so a missing name and an extra one both fail. The
// other loads the file, resolves three functions by name, adds a file twice and lets unzip judge
// the result. Both take the path from kLibrary.
const std::string kLibrary = std::string(QZ_DIST_DIR) + "/libQzUtil.so";

TEST(SharedLibrary, ExportsExactlyTheSevenFunctionsUndecorated) {
    const std::string symbols =
        qztest::Output("nm -D --defined-only '" + kLibrary + "' | awk '$2 ~ /^[TWDBR]$/ {print $3}'");
    std::set<std::string> exported;
    std::size_t start = 0;
    // Cuts out one name per newline. Empty nm output leaves the set empty, which fails the
    // comparison.
    for (std::size_t end; (end = symbols.find('\n', start)) != std::string::npos; start = end + 1)
        exported.insert(symbols.substr(start, end - start));
    const std::set<std::string> expected = {"UTOpenArchive",    "UTCloseArchive",    "UTZipAddFile", "UTZipDeleteFile",
                                            "UTZipExtractFile", "UTZipAddDirectory", "UTKillTasks"};
    EXPECT_EQ(expected, exported);
}

TEST(SharedLibrary, LoadedByNameWritesAnArchiveThatUnzipAccepts) {
    // RTLD_NOW resolves every function reference at load time, so a missing dependency fails here
    // and not in a later call.
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto open = reinterpret_cast<UTOpenArchiveProc>(dlsym(library, "UTOpenArchive"));
    auto add = reinterpret_cast<UTZipAddFileProc>(dlsym(library, "UTZipAddFile"));
    auto close = reinterpret_cast<UTCloseArchiveProc>(dlsym(library, "UTCloseArchive"));
    ASSERT_TRUE(open && add && close);
    qztest::ScratchFolder dir;
    qztest::WriteFile(dir / "t2.tmp", "Nutzdaten");
    UTArchive archive = open((dir / "p.zip").c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, add(archive, (dir / "t2.tmp").c_str(), nullptr, 4));
    EXPECT_EQ(1, add(archive, (dir / "t2.tmp").c_str(), nullptr, 4));
    close(archive);
    // unzip reads the file from disk, so the archive has to be closed first.
    EXPECT_EQ(0, qztest::Shell("unzip -t '" + (dir / "p.zip") + "'"));
    // Left loaded, as its callers do: a library that brings GTK along is not unloaded.
}

}  // namespace
