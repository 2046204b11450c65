// A fresh folder for each test, named after it and unique on the machine, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "platform/file.h"
#include "tests/support/files.h"

namespace qztest {

// A new, empty folder in parent (the system's temporary folder unless given), removed
// with its whole tree when the object ends. Its name tells the running test and carries
// a random part; it is created only where nothing of that name exists yet, so test runs
// of several checkouts at once never share a folder. An empty path() when none could be
// made (the test fails then).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& parent = platform::TempFolder()) {
        std::string name = "qz";
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name = name + "_" + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        std::random_device device;
        std::mt19937 random(device() ^ static_cast<std::uint32_t>(
                                            std::chrono::steady_clock::now().time_since_epoch().count()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            char token[16];
            std::snprintf(token, sizeof token, "_%08x", static_cast<unsigned>(random()));
            const std::string path = platform::JoinPath(parent, name + token);
            const platform::ErrorCode e = platform::CreateFolder(path);
            if (e == platform::kOk) {
                path_ = path;
                return;
            }
            if (e != platform::kErrAlreadyExists) break;
        }
        ADD_FAILURE() << "no scratch folder could be made in " << parent;
    }
    ~ScratchFolder() {
        if (!path_.empty()) RemoveTree(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return platform::JoinPath(path_, name); }

private:
    std::string path_;
};

// A fixture giving each test its own scratch folder: dir_ while the test runs. A test that
// sets up again (a table of cases) gets the folder afresh at the same path.
class TestFolder : public ::testing::Test {
protected:
    // parent: where the folder is made (the system's temporary folder unless given).
    explicit TestFolder(std::string parent = platform::TempFolder()) : parent_(std::move(parent)) {}

public:
    void SetUp() override {
        if (folder_) {
            RemoveTree(dir_);
            ASSERT_EQ(platform::CreateFolder(dir_), platform::kOk) << dir_;
            return;
        }
        folder_.emplace(parent_);
        dir_ = folder_->path();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty()) RemoveTree(dir_);
    }

    std::string Path(const std::string& name) const { return platform::JoinPath(dir_, name); }
    // Makes the folder name inside the test's folder; its path with a trailing separator.
    std::string MakeFolder(const std::string& name) {
        const std::string path = Path(name);
        EXPECT_EQ(platform::CreateFolder(path), platform::kOk) << path;
        return platform::WithTrailingSeparator(path);
    }

    std::string dir_;

private:
    std::string parent_;
    std::optional<ScratchFolder> folder_;  // holds the name from the first set-up to the end of the test
};

}  // namespace qztest
