// Archives, scripts and patch programs made by the patcher's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "package/script.h"
#include "package/trailer.h"
#include "platform/file.h"
#include "tests/support/temp_folder.h"

namespace qztest {

inline std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// A one-member archive as the utility library writes it: level 9, sizes known up front.
inline std::string ZipOf(const std::string& memberName, const std::string& content) {
    const ScratchFolder scratch;
    const std::string path = scratch / "member.zip";
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(za, memberName.c_str(), src, ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0);
    EXPECT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9), 0);
    EXPECT_EQ(zip_close(za), 0);
    return ReadFile(path);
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
