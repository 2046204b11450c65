// The registry backend against the real Windows registry (run under Wine in the Windows build).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/registry.h"

namespace {

using platform::RegistryRoot;

// Runs the registry functions against real values below one key of the current user. The first
// test writes and reads through the platform layer alone, while the second also plants binary
// values with the Windows API, which the layer then has to read as text. Both tests delete their
// values again at the end.
const std::string kKey = "Software\\QzPatchRegistryTest";

TEST(WindowsRegistry, RoundTripsTextsAndNumbersAndHonoursTheBufferSize) {
    // The umlauts have to survive the way into the registry and back, which a purely ASCII path
    // would not show.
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
    // Overwrites the same value with one character more: 519 characters and the zero need 520
    // places, and the buffer has 519.
    ASSERT_EQ(platform::WriteRegistryText(RegistryRoot::CurrentUser, kKey, "Long", std::string(519, 'x')), platform::kOk);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Long", 519, &text), platform::kErrMoreData);

    // A missing value and a missing key give the same code, so callers cannot tell them apart by
    // it.
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Missing", 519, &text),
              platform::kErrFileNotFound);
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey + "\\NoSuchKey", "Dir", 519, &text),
              platform::kErrFileNotFound);
    for (const char* value : {"Dir", "Count", "Long"})
        EXPECT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, value), platform::kOk);
    // Deleting a value that is already gone still succeeds, which makes the clean-up repeatable.
    EXPECT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, "Dir"), platform::kOk);
}

TEST(WindowsRegistry, AValueOfAnotherTypeIsReadAsItsBytesUpToTheFirstZeroByte) {
    // 'A' 'B' 'C' 0 in memory order: the text "ABC", not one UTF-16 character.
    ASSERT_EQ(platform::WriteRegistryDword(RegistryRoot::CurrentUser, kKey, "Number", 0x00434241u), platform::kOk);
    HKEY key = nullptr;
    // RegOpenKeyExW does not create a key, so this relies on the write above having made it. The
    // 32-bit view is requested explicitly.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QzPatchRegistryTest", 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                            &key),
              ERROR_SUCCESS);
    // The zero after "C:\Tool" ends the text. The two bytes behind it must not show up in the
    // result.
    const BYTE binary[] = {'C', ':', '\\', 'T', 'o', 'o', 'l', 0, 'x', 'y'};
    ASSERT_EQ(RegSetValueExW(key, L"Binary", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    const std::string big(520, 'b');  // more than the 519 bytes of the buffer
    // The value has no zero byte at all, so its 520 bytes cannot be cut at one and simply exceed
    // the buffer.
    ASSERT_EQ(RegSetValueExW(key, L"Big", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()),
                             static_cast<DWORD>(big.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    std::string text;
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Number", 519, &text), platform::kOk);
    EXPECT_EQ(text, "ABC");
    ASSERT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Binary", 519, &text), platform::kOk);
    EXPECT_EQ(text, "C:\\Tool");
    EXPECT_EQ(platform::ReadRegistryText(RegistryRoot::CurrentUser, kKey, "Big", 519, &text), platform::kErrMoreData);
    // Removes the number and both planted values, so a later run starts without them.
    for (const char* value : {"Number", "Binary", "Big"})
        EXPECT_EQ(platform::DeleteRegistryValue(RegistryRoot::CurrentUser, kKey, value), platform::kOk);
}

}  // namespace
