// Files, folders and patch programs made by the patcher's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "package/script.h"
#include "package/trailer.h"
#include "platform/file.h"

namespace qztest {

inline std::string ReadFile(const std::string& path) {
    platform::File f;
    if (f.Open(path, platform::File::Mode::Read) != platform::kOk) return "<missing>";
    std::string bytes;
    char buffer[65536];
    for (;;) {
        std::size_t got = 0;
        if (f.Read(buffer, sizeof buffer, &got) != platform::kOk) return "<error>";
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    platform::File f;
    ASSERT_EQ(f.Open(path, platform::File::Mode::CreateAlways), platform::kOk) << path;
    ASSERT_EQ(f.Write(bytes.data(), bytes.size()), platform::kOk);
}

inline std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Removes a folder and everything in it (links are removed, not followed).
inline void RemoveTree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        std::vector<platform::DirEntry> entries;
        if (platform::ListFolder(path, &entries) == platform::kOk)
            for (const auto& e : entries) RemoveTree(platform::JoinPath(path, e.name));
        (void)platform::RemoveFolder(path);
    } else {
        chmod(path.c_str(), 0600);
        ::unlink(path.c_str());
    }
}

// A folder of its own for each test, removed afterwards.
class TestFolder : public ::testing::Test {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("qz_patcher_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = platform::TempFolder() + name + "/";
        RemoveTree(root_);
        ASSERT_EQ(platform::CreateFolder(root_), platform::kOk);
    }
    void TearDown() override { RemoveTree(root_); }
    std::string Path(const std::string& name) const { return root_ + name; }
    std::string MakeFolder(const std::string& name) {
        const std::string path = Path(name);
        EXPECT_EQ(platform::CreateFolder(path), platform::kOk) << path;
        return path + "/";
    }

    std::string root_;
};

// A one-member archive as the utility library writes it: level 9, sizes known up front.
inline std::string ZipOf(const std::string& memberName, const std::string& content) {
    char tmpl[] = "/tmp/qz_patcher_zip_XXXXXX";
    const int fd = mkstemp(tmpl);
    close(fd);
    int error = 0;
    zip_t* za = zip_open(tmpl, ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(za, memberName.c_str(), src, ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0);
    EXPECT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9), 0);
    EXPECT_EQ(zip_close(za), 0);
    const std::string bytes = ReadFile(tmpl);
    ::unlink(tmpl);
    return bytes;
}

// stub | script archive | delta archive | trailer.
inline std::string AssemblePatchProgram(const std::string& stub, const std::string& scriptZip,
                                        const std::string& deltaZip) {
    package::PackageTrailer t;
    t.scriptOffset = static_cast<std::uint32_t>(stub.size());
    t.scriptLength = static_cast<std::uint32_t>(scriptZip.size());
    const auto trailer = package::EncodePackageTrailer(t);
    return stub + scriptZip + deltaZip + std::string(trailer.begin(), trailer.end());
}

// The standard texts the builder writes.
inline std::vector<std::string> StandardTexts() {
    return {"ist bereits die neue Version.",
            "Das Update war erfolgreich.",
            "Datei nicht gefunden.",
            "Falsche Checksumme.",
            "Falsche Zieldatei! Checksummen stimmen nicht \u00fcberein.",
            "Zieldatei l\u00e4sst sich nicht exklusiv \u00f6ffnen.",
            "Entpacken schlug fehl.",
            "Es lie\u00df sich kein Backup erstellen.",
            "Patchen schlug fehl.",
            "Gepatche Datei hat falsche Checksumme.",
            "Ersetzen schlug fehl."};
}

// The script of a patch for installDir + fileName found by a fixed path, with the standard texts.
inline package::PatchScriptValues FixedPathScript(const std::string& installDir, const std::string& fileName,
                                                  const std::string& oldContent, const std::string& newContent) {
    package::PatchScriptValues script;
    script.type = package::kPathFixed;
    script.installdir = installDir;
    script.fixpath = "<INSTALLDIR>";
    script.filename = fileName;
    script.oldCrc = Crc(oldContent);
    script.newCrc = Crc(newContent);
    script.messages = StandardTexts();
    return script;
}

}  // namespace qztest
