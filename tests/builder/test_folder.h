// A fresh folder per test under the system's temporary folder, with small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file.h"

namespace qztest {

// Failures come back as marker texts instead of stopping the test, so a comparison with the
// expected content fails and shows the reason.
inline std::string ReadBytes(const std::string& path) {
    platform::File file;
    if (file.Open(path, platform::File::Mode::Read) != platform::kOk) return "<missing>";
    std::string bytes;
    char block[65536];
    for (;;) {
        std::size_t got = 0;
        if (file.Read(block, sizeof block, &got) != platform::kOk) return "<error>";
        // A successful read of 0 bytes is the end of the file; shorter blocks before that are
        // simply appended.
        if (got == 0) break;
        bytes.append(block, got);
    }
    return bytes;
}

// Returns nothing because ASSERT needs a void function. A failure ends this helper but not the
// test that called it.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    platform::File file;
    ASSERT_EQ(file.Open(path, platform::File::Mode::CreateAlways), platform::kOk) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), platform::kOk);
}

// Works depth first, since a folder can be removed only when it is empty. Files lose their
// read-only mark before deletion. Errors are ignored, so a path that does not exist does no harm.
inline void RemoveTree(const std::string& path) {
    if (!platform::IsFolder(path)) {
        (void)platform::SetAttributesNormal(path);
        (void)platform::RemoveFile(path);
        return;
    }
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(path, &entries) == platform::kOk)
        for (const auto& entry : entries) RemoveTree(platform::JoinPath(path, entry.name));
    (void)platform::RemoveFolder(path);
}

// Sorted because the order of a folder listing is not fixed. A folder that cannot be listed gives
// the same empty result as an empty one.
inline std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    std::vector<std::string> names;
    if (platform::ListFolder(folder, &entries) != platform::kOk) return names;
    for (const auto& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets <temp>/qz_builder_<suite>_<test>/, removed afterwards.
class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("qz_builder_") + info->test_suite_name() + "_" + info->name();
        // Parameterised tests have slashes in their names, which would otherwise be taken for
        // subfolders.
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = platform::JoinPath(platform::TempFolder(), name);
        // A failed earlier run leaves its folder behind, so it is removed before the new one is
        // created.
        RemoveTree(dir_);
        ASSERT_EQ(platform::CreateFolder(dir_), platform::kOk);
    }
    void TearDown() override {
        // After a failure the files stay for inspection.
        if (!HasFailure()) RemoveTree(dir_);
    }
    std::string Path(const std::string& name) const { return platform::JoinPath(dir_, name); }

    std::string dir_;
};

}  // namespace qztest
