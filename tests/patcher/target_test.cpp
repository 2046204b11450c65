// Switches, registry paths, placeholders and separators.
#include <gtest/gtest.h>

#include "patcher/target.h"

namespace {

using namespace patcher;

TEST(Switches, NamesAreLowerCasedAndTakeTheNextNonSwitchAsValue) {
    struct Case {
        std::vector<std::string> args;
        const char* path;  // nullptr: no switch "path"
    };
    const Case cases[] = {
        {{"-path", "/opt/Tool"}, "/opt/Tool"},  // posix keeps the case of paths
        {{"-PATH", "/x", "/y"}, "/x"},
        {{"-path"}, "TRUE"},
        {{"-path", "-quiet", "/x"}, "TRUE"},  // the value goes to the latest switch
        {{"/path", "/x"}, nullptr},          // on posix "/" begins a path, not a switch
        {{"stray", "-other", "v"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const Switches s = Switches::Parse(c.args);
        const std::string* path = s.Find("path");
        if (!c.path) {
            EXPECT_EQ(path, nullptr);
        } else {
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(*path, c.path);
        }
    }
    const Switches s = Switches::Parse({"-path", "-quiet", "/x"});
    ASSERT_NE(s.Find("quiet"), nullptr);
    EXPECT_EQ(*s.Find("quiet"), "/x");
}

TEST(RegistryPath, SplitsAtTheFirstAndLastBackslash) {
    struct Case {
        const char* text;
        bool ok;
        const char *hive, *key, *value;
    };
    const Case cases[] = {
        {"hkey_local_machine\\Software\\Tool\\Path", true, "hkey_local_machine", "Software\\Tool", "Path"},
        {"HKEY_LOCAL_MACHINE\\Dir", true, "HKEY_LOCAL_MACHINE", "", "Dir"},
        {"HKEY_CURRENT_USER\\Key\\", true, "HKEY_CURRENT_USER", "Key", ""},
        {"HKEY_LOCAL_MACHINE", false, "", "", ""},
    };
    for (const Case& c : cases) {
        RegistryPath p;
        ASSERT_EQ(SplitRegistryPath(c.text, &p), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(p.hive, c.hive);
        EXPECT_EQ(p.key, c.key);
        EXPECT_EQ(p.value, c.value);
    }
    EXPECT_EQ(ReadRegistryFolder("HKEY_PERFORMANCE_DATA\\x\\y"), "");
    EXPECT_EQ(ReadRegistryFolder(""), "");
}

TEST(FolderText, PlaceholdersThenSeparatorsThenATrailingOne) {
    PlaceholderValues v;
    v.installDir = "C:\\Tool\\";
    v.tempDir = "/tmp/SetupTemp0/";
    v.windowsDir = "/etc/";
    v.systemDir = "/usr/lib/";
    struct Case {
        const char *text, *expected;
    };
    const Case cases[] = {
        {"<INSTALLDIR>\\bin", "C:/Tool/bin/"},  // a script written on Windows
        {"<TEMPDIR>", "/tmp/SetupTemp0/"},
        {"\\\\server\\share", "/server/share/"},  // a doubled start loses one
        {"<WINDOWS><SYSTEM>", "/etc/usr/lib/"},
        {"<installdir>", "<installdir>/"},  // case-sensitive
        {"<INSTALLDIR><INSTALLDIR>", "C:/Tool/C:/Tool/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveFolderText(c.text, v), c.expected) << c.text;
    EXPECT_EQ(NativeFileName("sub\\\\file.exe"), "sub/file.exe");
    EXPECT_EQ(NativeFileName("File.EXE"), "File.EXE");
}

}  // namespace
