// The registry backend against the real Windows registry (run under Wine in the Windows build).
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"

namespace {

using platform::RegistryRoot;

const std::string kKey = "Software\\QzPatchRegistryTest";

TEST(WindowsRegistry, RoundTripsTextsAndNumbersAndHonoursTheBufferSize) {
    const std::string folder = "C:\\Programme\\Gr\u00fc\u00dfe \u00e4\u00f6\u00fc\\";
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, kKey, "Dir", folder), platform::kOk);
    ASSERT_EQ(platform::WriteRegistryDword(RegistryRoot::CurrentUser, kKey, "Count", 42u), platform::kOk);
    std::string text;
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, "software\\qzpatchregistrytest", "DIR", 519, &text),
              platform::kOk);
    EXPECT_EQ(text, folder);
    std::uint32_t n = 0;
    ASSERT_EQ(platform::ReadRegistryDword(RegistryRoot::CurrentUser, kKey, "Count", &n), platform::kOk);
    EXPECT_EQ(n, 42u);

    // 518 characters and the terminating zero fill the patcher's buffer; one more does not fit.
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, kKey, "Long", std::string(518, 'x')), platform::kOk);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Long", 519, &text), platform::kOk);
    EXPECT_EQ(text.size(), 518u);
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, kKey, "Long", std::string(519, 'x')), platform::kOk);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Long", 519, &text), platform::kErrMoreData);

    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Missing", 519, &text),
              platform::kErrFileNotFound);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey + "\\NoSuchKey", "Dir", 519, &text),
              platform::kErrFileNotFound);
    for (const char* value : {"Dir", "Count", "Long"})
        EXPECT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, value), platform::kOk);
    EXPECT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, "Dir"), platform::kOk);
}

}  // namespace
