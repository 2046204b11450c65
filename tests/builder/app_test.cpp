// The builder's command line and its start-up without a window: settings file, update folder, project paths.
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/app/command_line.h"
#include "builder/app/console_front_end.h"
#include "builder/app/startup.h"
#include "platform/startup.h"
#include "tests/support/temp_folder.h"

namespace {

// Tests the builder's start-up code inside the test process, without running the builder program.
// Arguments go through ParseCommandLine, and PackingForRun and SigningForRun then weigh the parsed
// line against the stored settings. The fixtures derive from TestFolder, so password files, the
// settings file and the update folder are made under a folder of the test's own. Several tests
// change state of the whole process, namely environment variables, the locale and the SIGINT
// handling, so what they leave behind can reach later tests in the same run.
TEST(CommandLine, SwitchesInAnyCaseAndOrderAndTheFirstOtherParameterIsTheProject) {
    const struct {
        std::vector<std::string> args;
        std::string project;
        bool compile, quit;
        std::string target;
    } cases[] = {
        {{"-COMPILE", "x.QzPatchStd"}, "x.QzPatchStd", true, false, "windows"},
        {{"x.QzPatchStd", "-compile"}, "x.QzPatchStd", true, false, "windows"},
        {{"-Quit", "/home/Vendor/My.QzPatchStd", "-compile"}, "/home/Vendor/My.QzPatchStd", true, true, "windows"},
        {{"-quit"}, "", false, true, "windows"},
        {{"-compile"}, "", true, false, "windows"},
        {{"-target", "LINUX", "p.QzPatchStd", "-compile", "-quit"}, "p.QzPatchStd", true, true, "linux"},
        {{"first.QzPatchStd", "second.QzPatchStd", "-compile"}, "first.QzPatchStd", true, false, "windows"},
        {{}, "", false, false, "windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Whether the word after a switch is used up depends on the switch: in "-target LINUX
        // p.QzPatchStd" the value becomes "linux" and p.QzPatchStd is the project, while in
        // "-COMPILE x.QzPatchStd" the following word is still the project. A second free parameter
        // is ignored.
        const app::CommandLine line = app::ParseCommandLine(c.args);
        EXPECT_EQ(line.projectFile, c.project);
        EXPECT_EQ(line.compile, c.compile);
        EXPECT_EQ(line.quit, c.quit);
        EXPECT_EQ(line.target, c.target);
    }
}

TEST(CommandLine, ThePackSwitchChoosesThePackingOfThisRunOverTheSettings) {
    using pipeline::DeltaPacking;
    // In each row, settings is the stored choice, known tells whether the command line is
    // acceptable, and run is the packing expected then. The word "lzma" selects kXz. An unknown
    // word and a missing value are both refused and do not fall back to the settings.
    const struct {
        std::vector<std::string> args;
        DeltaPacking settings;
        bool known;
        DeltaPacking run;
    } cases[] = {
        {{"p.QzPatchStd", "-compile"}, DeltaPacking::kXz, true, DeltaPacking::kXz},
        {{"-pack", "LZMA", "p.QzPatchStd", "-compile"}, DeltaPacking::kDeflate, true, DeltaPacking::kXz},
        {{"p.QzPatchStd", "-compile", "-pack", "deflate"}, DeltaPacking::kXz, true, DeltaPacking::kDeflate},
        {{"p.QzPatchStd", "-compile", "-pack", "zstd"}, DeltaPacking::kDeflate, false, DeltaPacking::kDeflate},
        {{"p.QzPatchStd", "-compile", "-pack"}, DeltaPacking::kDeflate, false, DeltaPacking::kDeflate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const app::CommandLine line = app::ParseCommandLine(c.args);
        EXPECT_EQ(line.projectFile, "p.QzPatchStd") << "the switch's value is no project";
        DeltaPacking packing = DeltaPacking::kDeflate;
        EXPECT_EQ(app::PackingForRun(line, c.settings, &packing), c.known);
        // On a refusal only the return value is checked, so the content of packing is left open
        // here.
        if (c.known) {
            EXPECT_EQ(packing, c.run);
        }
    }
}

// The switch map and the project are filled independently. "Proj.QzPatchStd" is stored in lower
// case as the value of compile and, in its own spelling, as the project, since file names on Linux
// are case-sensitive. The last switch has nothing after it and gets the value "TRUE".
TEST(CommandLine, AParameterAfterASwitchBecomesItsValueAndStaysTheProject) {
    const app::CommandLine line = app::ParseCommandLine({"-compile", "Proj.QzPatchStd", "-quit"});
    EXPECT_EQ(line.switches.at("compile"), "proj.qzpatchstd");
    EXPECT_EQ(line.switches.at("quit"), "TRUE");
    EXPECT_EQ(line.projectFile, "Proj.QzPatchStd") << "the path keeps its case";
}

TEST(CommandLine, SigningSwitchesKeepTheirValuesAndAnIncompleteOrUnknownRequestIsRefused) {
    pipeline::SigningSettings fromSettings;
    fromSettings.certificate = "/etc/profile.p12";
    fromSettings.passwordSource = "env:PROFILE_PASS";
    const std::vector<std::string> project = {"p.QzPatchStd", "-compile"};
    // A signing request on the command line replaces the settings as a whole: "-sign" alone is
    // refused although fromSettings holds a password source. With no signing switch at all, the
    // certificate and source of the settings apply. Switch names ignore case, but paths, variable
    // names and addresses keep theirs.
    const struct {
        std::vector<std::string> args;
        bool accepted;
        std::string certificate, source, timestamp, reason;
    } cases[] = {
        {{"-sign", "/keys/Vendor.p12", "-signpass", "env:QZ_Pass", "-timestamp", "http://ts.example/RFC"},
         true, "/keys/Vendor.p12", "env:QZ_Pass", "http://ts.example/RFC", ""},
        {{"-SIGNPASS", "file:/keys/Pass.txt", "-Sign", "/keys/v.p12"}, true, "/keys/v.p12", "file:/keys/Pass.txt", "", ""},
        {{}, true, "/etc/profile.p12", "env:PROFILE_PASS", "", ""},  // the settings'
        {{"-sign", "/keys/v.p12"}, false, "", "", "", "-sign ohne -signpass (env:NAME oder file:PFAD)"},
        {{"-signpass", "env:X"}, false, "", "", "", "-signpass ohne -sign"},
        {{"-timestamp", "http://ts"}, false, "", "", "", "-timestamp ohne -sign"},
        {{"-sign", "/keys/v.p12", "-signpass"}, false, "", "", "", "Schalter -signpass ohne Wert"},
        {{"-signpass", "env:X", "-sign"}, false, "", "", "", "Schalter -sign ohne Wert"},
        {{"-sign", "/keys/v.p12", "-signpass", "geheim"}, false, "", "", "",
         "Unbekannte Kennwortquelle: geheim (env:NAME oder file:PFAD)"},
        {{"-sign", "/keys/v.p12", "-signpass", "env:"}, false, "", "", "",
         "Unbekannte Kennwortquelle: env: (env:NAME oder file:PFAD)"},
        {{"-sign", "/keys/v.p12", "-signpass", "env:X", "-target", "linux"}, false, "", "", "",
         "Ein Linux-Patch-Programm lässt sich nicht signieren (nur Windows-Programme)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = project;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const app::CommandLine line = app::ParseCommandLine(args);
        EXPECT_EQ(line.projectFile, "p.QzPatchStd") << "a switch's value is no project";
        pipeline::SigningSettings signing;
        std::string reason;
        // An assertion, because the branches below compare fields that mean something only for the
        // expected verdict. The reason is compared word for word only on a refusal.
        ASSERT_EQ(app::SigningForRun(line, fromSettings, &signing, &reason), c.accepted) << reason;
        if (c.accepted) {
            EXPECT_EQ(signing.certificate, c.certificate);
            EXPECT_EQ(signing.passwordSource, c.source);
            EXPECT_EQ(signing.timestampUrl, c.timestamp);
        } else {
            EXPECT_EQ(reason, c.reason);
        }
    }
    EXPECT_TRUE(app::ParseCommandLine({"p.QzPatchStd", "-compile", "-selftest"}).selfTest);
    EXPECT_FALSE(app::ParseCommandLine(project).selfTest);
    // "-selftest" takes no value, so a project that follows it directly is still found.
    EXPECT_EQ(app::ParseCommandLine({"-selftest", "p.QzPatchStd", "-compile"}).projectFile, "p.QzPatchStd");
}

class Signing : public qztest::TestFolder {};

TEST_F(Signing, ThePasswordComesFromAVariableOrTheFirstLineOfAFile) {
    ASSERT_EQ(setenv("QZ_TEST_SIGN_PASS", "aus der Umgebung", 1), 0);
    unsetenv("QZ_TEST_SIGN_UNSET");
    // The CR LF after the first line must not become part of the password, while the spaces inside
    // it must stay.
    qztest::WriteFile(Path("pass.txt"), "Kennwort mit Leerzeichen\r\nzweite Zeile\n");
    qztest::WriteFile(Path("bare.txt"), "ohne Zeilenende");
    const struct {
        std::string source;
        bool read;
        std::string password;
    } cases[] = {
        {"env:QZ_TEST_SIGN_PASS", true, "aus der Umgebung"},
        {"ENV:QZ_TEST_SIGN_PASS", true, "aus der Umgebung"},
        {"file:" + Path("pass.txt"), true, "Kennwort mit Leerzeichen"},
        {"file:" + Path("bare.txt"), true, "ohne Zeilenende"},
        {"env:QZ_TEST_SIGN_UNSET", false, ""},
        {"file:" + Path("missing.txt"), false, ""},
        {"file:" + dir_, false, ""},
        {"pass:geheim", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Only the form of the source is judged here: "file:" with a missing file is valid in form
        // and fails later, when it is read. "pass:geheim" fails both checks because its prefix is
        // unknown.
        EXPECT_EQ(pipeline::ValidPasswordSource(c.source), c.source != "pass:geheim");
        // The old content makes visible that a failed read empties the password: the failing rows
        // expect "", not "stale".
        std::string password = "stale", reason;
        EXPECT_EQ(pipeline::ReadSigningPassword(c.source, &password, &reason), c.read) << reason;
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(reason.empty(), c.read);
    }
}

class Startup : public qztest::TestFolder {};

TEST_F(Startup, TheSettingsFileHoldsTheFormatNumberTheFlagAndThePacking) {
    using pipeline::DeltaPacking;
    const std::string path = app::SettingsFilePath(dir_);
    EXPECT_EQ(platform::FileNamePart(path), "qzpatchstd.ini");
    EXPECT_FALSE(app::ReadLoadLastProjectFlag(path)) << "missing file: off";
    EXPECT_EQ(app::ReadSettingsFile(path).deltaPacking, DeltaPacking::kDeflate) << "missing file: Deflate";
    ASSERT_TRUE(app::WriteSettingsFile(path, {true, DeltaPacking::kDeflate}));
    // Three little-endian 32-bit fields: format number 1, flag 1, packing 0 for Deflate. The
    // explicit length 12 is needed because the text contains zero bytes, at which a plain literal
    // would end.
    EXPECT_EQ(qztest::ReadFile(path), std::string("\x01\0\0\0\x01\0\0\0\0\0\0\0", 12));
    EXPECT_TRUE(app::ReadLoadLastProjectFlag(path));
    ASSERT_TRUE(app::WriteSettingsFile(path, {false, DeltaPacking::kXz}));
    EXPECT_EQ(qztest::ReadFile(path), std::string("\x01\0\0\0\0\0\0\0\x01\0\0\0", 12));
    EXPECT_FALSE(app::ReadLoadLastProjectFlag(path));
    EXPECT_EQ(app::ReadSettingsFile(path).deltaPacking, DeltaPacking::kXz);
    // The file of a builder before the packing: the flag, and Deflate.
    qztest::WriteFile(path, std::string("\x01\0\0\0\x01\0\0\0", 8));
    EXPECT_TRUE(app::ReadSettingsFile(path).loadLastProject);
    EXPECT_EQ(app::ReadSettingsFile(path).deltaPacking, DeltaPacking::kDeflate);
    // Both contents have a complete flag at offset 4, so it must still be read as on; only the
    // packing falls back to Deflate. The first has packing 2, the second has just two of the four
    // packing bytes.
    for (const std::string& odd : {std::string("\x01\0\0\0\x01\0\0\0\x02\0\0\0", 12),
                                   std::string("\x01\0\0\0\x01\0\0\0\x01\0", 10)})
    {  // an unknown packing, or a file cut inside it
        qztest::WriteFile(path, odd);
        EXPECT_EQ(app::ReadSettingsFile(path).deltaPacking, DeltaPacking::kDeflate) << odd.size();
        EXPECT_TRUE(app::ReadSettingsFile(path).loadLastProject) << odd.size();
    }
    // The flag is 2 here, so a value other than 0 counts as on, not just 1.
    qztest::WriteFile(path, std::string("\x07\0\0\0\x02\0\0\0", 8));
    EXPECT_TRUE(app::ReadLoadLastProjectFlag(path)) << "the format number is not examined";
    qztest::WriteFile(path, std::string("\x01\0\0\0\x01", 5));
    EXPECT_FALSE(app::ReadLoadLastProjectFlag(path)) << "a short file counts as missing";
}

TEST_F(Startup, EmptyingTheUpdateFolderKeepsNamesWithoutADotAndSubfolders) {
    const std::string folder = app::UpdateFolder(dir_);
    EXPECT_EQ(folder, dir_ + "/UpdateDir/");
    ASSERT_EQ(platform::CreateFolder(folder), platform::kOk);
    // Three names have a dot and must go, one has none and must stay.
    for (const char* name : {"udt_scr.ini", "Neuzug.exe", "ro.dat", "NODOT"}) qztest::WriteFile(folder + name, "x");
    // A read-only file must be deleted too; ro.dat is absent from the names expected below.
    ASSERT_EQ(platform::SetReadOnly(folder + "ro.dat", true), platform::kOk);
    // The folder's name has a dot, which shows that folders are kept for being folders and not for
    // their names.
    ASSERT_EQ(platform::CreateFolder(folder + "sub.d"), platform::kOk);
    qztest::WriteFile(folder + "sub.d/inner.txt", "x");
    app::EmptyUpdateFolder(folder);
    EXPECT_EQ(qztest::SortedNames(folder), (std::vector<std::string>{"NODOT", "sub.d"}));
    EXPECT_EQ(qztest::SortedNames(folder + "sub.d"), std::vector<std::string>{"inner.txt"});
    app::EmptyUpdateFolder(dir_ + "/missing/");  // nothing there, nothing happens
}

TEST(MessageLanguage, TheUsersLanguageIsTakenForMessagesOnly) {
    // C.UTF-8 is on every Linux machine; the German wording itself is checked end to end.
    ASSERT_EQ(setenv("LC_ALL", "C.UTF-8", 1), 0);
    // The variable must be set before this call, which reads the locale from the environment.
    platform::UseUserMessageLanguage();
    // Copied into strings at once, since a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
    const std::string characters = std::setlocale(LC_CTYPE, nullptr);
    // Locale and variable are put back before the checks, so a failed expectation does not leave
    // them changed for later tests.
    std::setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
    EXPECT_EQ(messages, "C.UTF-8");
    EXPECT_EQ(numbers, "C");
    EXPECT_EQ(characters, "C");
}

TEST(ConsoleFrontEnd, StatusLinesGoOutAtOnceAndCtrlCCountsOnceAsTheCancelKey) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // The front end lives only in this block, so it is gone before the file is read back and
        // closed.
        app::ConsoleFrontEnd console(out);
        console.AppendStatusLine("Prüfe Patch...");
        console.AppendStatusLine(" ");
        EXPECT_FALSE(console.CancelKeyPressed());
        // raise returns only after the handler has run, so the key press is already recorded on
        // the next line. Without a handler in place, SIGINT would end the test program.
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(console.CancelKeyPressed());
        EXPECT_FALSE(console.CancelKeyPressed()) << "one Ctrl+C is one question";
    }
    // A stream that was written to has to be repositioned before it may be read.
    std::rewind(out);
    char text[64] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, got), "Prüfe Patch...\n \n");
}

}  // namespace
