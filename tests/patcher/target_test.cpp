// Switches, registry paths, placeholders and separators, by the rules of the platform the test runs on.
#include <gtest/gtest.h>

#include "patcher/target.h"
#include "platform/file.h"

namespace {

using namespace patcher;

bool WindowsRules() { return platform::PathSeparator() == '\\'; }

TEST(Switches, NamesAreLowerCasedAndTakeTheNextNonSwitchAsValue) {
    struct Case {
        std::vector<std::string> args;
        const char* posix;    // value of "path"; nullptr: not given
        const char* windows;
    };
    const Case cases[] = {
        {{"-path", "/opt/Tool"}, "/opt/Tool", "TRUE"},  // on Windows "/opt" is a switch itself
        {{"-PATH", "C:\\Tools", "x"}, "C:\\Tools", "c:\\tools"},
        {{"-path"}, "TRUE", "TRUE"},
        {{"-path", "-quiet", "v"}, "TRUE", "TRUE"},  // the value goes to the latest switch
        {{"/path", "v"}, nullptr, "v"},              // on posix "/" begins a path, not a switch
        {{"stray", "-other", "v"}, nullptr, nullptr},
        {{}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* expected = WindowsRules() ? c.windows : c.posix;
        const Switches switches = Switches::Parse(c.args);
        const std::string* path = switches.Find("path");
        if (!expected) {
            EXPECT_EQ(path, nullptr) << c.args.size();
        } else {
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(*path, expected);
        }
    }
    const Switches s = Switches::Parse({"-path", "-QUIET", "v"});
    ASSERT_NE(s.Find("quiet"), nullptr);
    EXPECT_EQ(*s.Find("quiet"), "v");
}

TEST(RegistryFolder, AnUnknownRootOrAnEmptyPathGivesNoFolder) {
    EXPECT_EQ(ReadRegistryFolder("HKEY_PERFORMANCE_DATA\\x\\y"), "");
    EXPECT_EQ(ReadRegistryFolder(""), "");
}

TEST(FolderText, PlaceholdersThenSeparatorsThenATrailingOne) {
    PlaceholderValues v;
    v.installDir = "C:\\Tool\\";
    v.tempDir = "T\\SetupTemp0\\";
    v.windowsDir = "W\\";
    v.systemDir = "S\\";
    struct Case {
        const char *text, *posix, *windows;
    };
    const Case cases[] = {
        {"<INSTALLDIR>\\bin", "C:/Tool/bin/", "C:\\Tool\\bin\\"},  // the doubled backslash collapses
        {"<TEMPDIR>", "T/SetupTemp0/", "T\\SetupTemp0\\"},
        {"\\\\server\\share", "/server/share/", "\\server\\share\\"},  // a network path loses one
        {"<WINDOWS><SYSTEM>", "W/S/", "W\\S\\"},
        {"<installdir>", "<installdir>/", "<installdir>\\"},  // case-sensitive
        {"<INSTALLDIR><INSTALLDIR>", "C:/Tool/C:/Tool/", "C:\\Tool\\C:\\Tool\\"},
        {"C:/Tool/", "C:/Tool/", "C:/Tool/\\"},  // only a backslash ends a folder on Windows
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFolderText(c.text, v), WindowsRules() ? c.windows : c.posix) << c.text;
    EXPECT_EQ(NativeFileName("sub\\\\file.exe"), WindowsRules() ? "sub\\\\file.exe" : "sub/file.exe");
    EXPECT_EQ(NativeFileName("File.EXE"), "File.EXE");
}

}  // namespace
