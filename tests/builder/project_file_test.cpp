// The project model: its reset values, the rule for its paths, and the project file with its exact layout, round trips and look-up rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "builder/project/project.h"
#include "builder/project/project_file.h"
#include "platform/file.h"  // NativePath
#include "tests/support/temp_folder.h"

namespace {

using project::Project;

// Checks the project model and its file by comparing fields, bytes on disk and reported messages.
// The model, path and extension tests call the project functions on literal values; the tests of
// the ProjectFile fixture save and load in a temporary folder. There, what saving or loading
// reports goes through the callback from Recorder() into messages_, where a test reads its text
// and icon or finds that nothing came. Loading tests mostly wrap a fragment in the root element,
// write it, load it and compare the fields with the reset values. Several expectations depend on
// the order of the elements in the file, because the look-up goes forward.
struct Message {
    std::string text;
    platform::BoxIcon icon;
};

// GoogleTest makes a new fixture object for each test, so messages_ starts empty in each one, but
// not on each pass of a loop inside a test.
class ProjectFile : public qztest::TestFolder {
protected:
    // The callback holds this and appends to messages_, so it must not be used after the fixture
    // is gone. It never clears the list; a test that counts messages over several loads has to do
    // that itself.
    project::MessageFn Recorder() {
        return [this](const std::string& text, platform::BoxIcon icon) { messages_.push_back({text, icon}); };
    }
    // Loads a file made of the given text and returns the project.
    Project LoadText(const std::string& text, bool expectSuccess = true) {
        // The same name serves each call, so a test that loads in a loop reads the text written
        // last.
        const std::string path = Path("p.QzPatchStd");
        qztest::WriteFile(path, text);
        Project loaded;
        // A mark that no test file contains. If a load neither reset nor filled the project,
        // fileName would still read "stale" and the comparisons with "" would fail.
        loaded.fileName = "stale";
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a Project.
        EXPECT_EQ(project::LoadProjectFile(path, &loaded, Recorder()), expectSuccess);
        return loaded;
    }
    // The inner text goes in as it is, without escaping, so a test can place entities and odd
    // orders exactly. It has to bring its own line ends, since only the lines around it get theirs
    // here.
    static std::string Wrap(const std::string& inner) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<QZPATCHER_STANDARD>\r\n" + inner +
               "</QZPATCHER_STANDARD>\r\n";
    }

    std::vector<Message> messages_;
};

TEST(ProjectModel, NewProjectHasResetValuesAndTheElevenStandardTexts) {
    const Project p;
    EXPECT_EQ(p.patchName, "Setup.exe");
    EXPECT_EQ(p.patchSavePath, "<DEFAULT>");
    EXPECT_EQ(p.installPathType, 1);
    for (const std::string* field : {&p.fileName, &p.fixPath, &p.regPath, &p.installDir, &p.oldFileName,
                                     &p.newFileName})
        EXPECT_TRUE(field->empty());
    // These two checks stop the test on failure, because the indexes below, up to 10, would read
    // past the end of a shorter list.
    ASSERT_EQ(project::StandardTextCount(), 11);
    ASSERT_EQ(p.texts, project::StandardTexts());
    EXPECT_EQ(p.texts[0], "ist bereits die neue Version.");
    // In memory the texts are compared as written in this source, with "ü" as a character of
    // several bytes; in the saved file the same letter is the single byte FC.
    EXPECT_EQ(p.texts[4], "Falsche Zieldatei! Checksummen stimmen nicht überein.");
    EXPECT_EQ(p.texts[10], "Ersetzen schlug fehl.");
    // The parentheses matter: they give eleven elements of value 1, while braces would give the
    // two elements 11 and 1.
    EXPECT_EQ(p.textSelections, std::vector<std::int32_t>(11, 1));

    // One plain field and one element of each list are changed, so a Reset() that forgets one of
    // these kinds is noticed.
    Project changed;
    changed.fileName = "x";
    changed.texts[3] = "own";
    changed.textSelections[2] = 0;
    changed.Reset();
    EXPECT_EQ(changed.fileName, "");
    EXPECT_EQ(changed.texts, project::StandardTexts());
    EXPECT_TRUE(changed.IsTextSelected(2));
}

TEST(ProjectModel, AnyNonZeroSelectionCountsAsSelected) {
    Project p;
    p.textSelections[1] = 0;
    p.textSelections[2] = -7;
    p.textSelections[3] = 2;
    EXPECT_FALSE(p.IsTextSelected(1));
    EXPECT_TRUE(p.IsTextSelected(2));
    EXPECT_TRUE(p.IsTextSelected(3));
    // The valid indexes are 0 to 10. Index 11 is one past the end and must answer false instead of
    // reading behind the list.
    EXPECT_FALSE(p.IsTextSelected(11));
}

TEST(ProjectPaths, EveryRelativePathOfAProjectIsTakenBesideTheProjectFile) {
    // A joined path is written in the system's own separators throughout.
    const auto joined = [](const std::string& path) { return platform::NativePath(path); };
    // Each row is the project file, the path in the project and the expected result. ".." is kept
    // and not folded: "/p/../neu/a.cfg". Where nothing is joined, because the path is empty or
    // rooted or the project file has no folder part, the path comes back exactly as written,
    // without a change of separators.
    const struct {
        std::string projectFile, path, resolved;
    } cases[] = {
        {"/p/x.QzPatchStd", "alt/a.cfg", joined("/p/alt/a.cfg")},
        {"/p/x.QzPatchStd", "a.cfg", joined("/p/a.cfg")},
        {"/p/x.QzPatchStd", "../neu/a.cfg", joined("/p/../neu/a.cfg")},
        {"/p/x.QzPatchStd", "/abs/a.cfg", "/abs/a.cfg"},
        {"/p/x.QzPatchStd", "", ""},
        {"x.QzPatchStd", "alt/a.cfg", "alt/a.cfg"},
        {"", "alt/a.cfg", "alt/a.cfg"},
        // Written on Windows: a drive or a leading backslash is rooted, and the
        // backslashes of a relative path are separators.
        {"/p/x.QzPatchStd", "C:\\Alt\\a.cfg", "C:\\Alt\\a.cfg"},
        {"/p/x.QzPatchStd", "d:a.cfg", "d:a.cfg"},
        {"/p/x.QzPatchStd", "\\Alt\\a.cfg", "\\Alt\\a.cfg"},
        {"/p/x.QzPatchStd", "alt\\a.cfg", joined("/p/alt/a.cfg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(project::ResolveProjectPath(c.projectFile, c.path), c.resolved) << c.projectFile << " + " << c.path;

    project::Project p;
    p.oldFileName = "alt/a.cfg";
    p.newFileName = "/abs/neu.cfg";
    p.patchSavePath = "dist";
    p.fileName = "a.cfg";
    p.patchName = "sub/Update.exe";
    // The result is a separate project. p must keep its relative paths, since the last check below
    // still expects "alt/a.cfg" from it.
    project::Project resolved = project::WithPathsResolved(p, "/p/x.QzPatchStd");
    EXPECT_EQ(resolved.oldFileName, joined("/p/alt/a.cfg"));
    EXPECT_EQ(resolved.newFileName, "/abs/neu.cfg");
    EXPECT_EQ(resolved.patchSavePath, joined("/p/dist"));
    EXPECT_EQ(resolved.fileName, "a.cfg") << "the installed name is no path of this machine";
    EXPECT_EQ(resolved.patchName, "sub/Update.exe") << "the name goes behind the save path";
    // The placeholder is recognised in either case and with a folder behind it. Joined like a
    // relative path, "<default>\sub" would end up under /p and no longer be found as a
    // placeholder.
    for (const char* placeholder : {"<DEFAULT>", "<default>\\sub", ""}) {
        p.patchSavePath = placeholder;
        EXPECT_EQ(project::WithPathsResolved(p, "/p/x.QzPatchStd").patchSavePath, placeholder);
    }
    p.patchSavePath = "dist";
    // With an empty project file name there is no folder to join to, so a relative path stays
    // relative.
    EXPECT_EQ(project::WithPathsResolved(p, "").oldFileName, "alt/a.cfg") << "a project without a file";
}

TEST_F(ProjectFile, SavingANewProjectWritesThe36LineLayoutByteForByte) {
    // The 36 lines are the XML line and the root (2), six empty fields (8), three filled ones
    // (11), the opening TEXTE (12), eleven texts (23), eleven selections (34) and two closing tags
    // (36). An empty value is one self-closing tag. Literals such as "\xFC" "berein" are split
    // because a hex escape takes in the hex digits that follow it, here b and e.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<QZPATCHER_STANDARD>\r\n"
        "<FILENAME/>\r\n<OLDFILENAME/>\r\n<NEWFILENAME/>\r\n<FIXPATH/>\r\n<REGPATH/>\r\n<INSTALLDIR/>\r\n"
        "<INSTALLPATHTYP>1</INSTALLPATHTYP>\r\n"
        "<PATCHSAVEPATH>&lt;DEFAULT&gt;</PATCHSAVEPATH>\r\n"
        "<PATCHNAME>Setup.exe</PATCHNAME>\r\n"
        "<TEXTE>\r\n"
        "<TEXT0>ist bereits die neue Version.</TEXT0>\r\n"
        "<TEXT1>Das Update war erfolgreich.</TEXT1>\r\n"
        "<TEXT2>Datei nicht gefunden.</TEXT2>\r\n"
        "<TEXT3>Falsche Checksumme.</TEXT3>\r\n"
        "<TEXT4>Falsche Zieldatei! Checksummen stimmen nicht \xFC" "berein.</TEXT4>\r\n"
        "<TEXT5>Zieldatei l\xE4sst sich nicht exklusiv \xF6" "ffnen.</TEXT5>\r\n"
        "<TEXT6>Entpacken schlug fehl.</TEXT6>\r\n"
        "<TEXT7>Es lie\xDF sich kein Backup erstellen.</TEXT7>\r\n"
        "<TEXT8>Patchen schlug fehl.</TEXT8>\r\n"
        "<TEXT9>Gepatche Datei hat falsche Checksumme.</TEXT9>\r\n"
        "<TEXT10>Ersetzen schlug fehl.</TEXT10>\r\n"
        "<TEXT_SEL0>1</TEXT_SEL0>\r\n<TEXT_SEL1>1</TEXT_SEL1>\r\n<TEXT_SEL2>1</TEXT_SEL2>\r\n"
        "<TEXT_SEL3>1</TEXT_SEL3>\r\n<TEXT_SEL4>1</TEXT_SEL4>\r\n<TEXT_SEL5>1</TEXT_SEL5>\r\n"
        "<TEXT_SEL6>1</TEXT_SEL6>\r\n<TEXT_SEL7>1</TEXT_SEL7>\r\n<TEXT_SEL8>1</TEXT_SEL8>\r\n"
        "<TEXT_SEL9>1</TEXT_SEL9>\r\n<TEXT_SEL10>1</TEXT_SEL10>\r\n"
        "</TEXTE>\r\n"
        "</QZPATCHER_STANDARD>\r\n";
    const std::string path = Path("new.QzPatchStd");
    ASSERT_TRUE(project::SaveProjectFile(path, Project(), Recorder()));
    const std::string written = qztest::ReadFile(path);
    EXPECT_EQ(written, expected);
    std::size_t lines = 0;
    // Counts line ends and moves on by 2, the length of "\r\n", so no pair is counted twice. The
    // last line counts as well because it ends with a pair too.
    for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 36u);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ProjectFile, ValuesWithMarkupQuotesAndUmlautsSurviveSaveAndLoad) {
    Project p;
    p.fileName = "a<b>&c.exe";
    p.oldFileName = "C:\\Alt\\\"quoted\" it's.exe";
    // The euro sign has no place in ISO-8859-1, which the XML line names, but CP1252 has it as
    // byte 80. It shows which of the two is really written.
    p.newFileName = "/neu/Größe €.bin";
    p.fixPath = "<INSTALLDIR>\\bin";
    p.regPath = "HKEY_LOCAL_MACHINE\\Software\\Firma\\Pfad";
    // Text that already looks like an entity. Its ampersand must be escaped again on saving and
    // decoded just once on loading; decoding twice would return "& stays text".
    p.installDir = "&amp; stays text";
    p.installPathType = 3;
    p.patchSavePath = "<DEFAULT>\\out";
    p.patchName = "Update.exe";
    p.texts[5] = "100% \"fertig\" & <gut>";
    p.textSelections[7] = 0;
    // A negative selection counts as selected, yet the number itself must come back and not be
    // evened out to 1.
    p.textSelections[8] = -3;
    const std::string path = Path("round.QzPatchStd");
    ASSERT_TRUE(project::SaveProjectFile(path, p, Recorder()));

    // The raw bytes are checked before loading, since a mistake made alike in saving and loading
    // would cancel out in the round trip.
    const std::string bytes = qztest::ReadFile(path);
    EXPECT_NE(bytes.find("<FILENAME>a&lt;b&gt;&amp;c.exe</FILENAME>"), std::string::npos);
    EXPECT_NE(bytes.find("\"quoted\" it's"), std::string::npos) << "quotes go out unescaped";
    EXPECT_NE(bytes.find("Gr\xF6\xDF" "e \x80.bin"), std::string::npos) << "CP1252 on disk";

    Project loaded;
    ASSERT_TRUE(project::LoadProjectFile(path, &loaded, Recorder()));
    EXPECT_EQ(loaded.fileName, p.fileName);
    EXPECT_EQ(loaded.oldFileName, p.oldFileName);
    EXPECT_EQ(loaded.newFileName, p.newFileName);
    EXPECT_EQ(loaded.fixPath, p.fixPath);
    EXPECT_EQ(loaded.regPath, p.regPath);
    EXPECT_EQ(loaded.installDir, p.installDir);
    EXPECT_EQ(loaded.installPathType, 3);
    EXPECT_EQ(loaded.patchSavePath, p.patchSavePath);
    EXPECT_EQ(loaded.patchName, p.patchName);
    EXPECT_EQ(loaded.texts, p.texts);
    EXPECT_EQ(loaded.textSelections, p.textSelections);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ProjectFile, SavingReplacesAnExistingFileAndLeavesNoWorkFile) {
    const std::string path = Path("p.QzPatchStd");
    qztest::WriteFile(path, "old content");
    Project p;
    p.fileName = "tool.exe";
    ASSERT_TRUE(project::SaveProjectFile(path, p, Recorder()));
    // The file must hold exactly what ComposeProjectFile returns, with nothing left of the old
    // content.
    EXPECT_EQ(qztest::ReadFile(path), project::ComposeProjectFile(p));
    EXPECT_EQ(qztest::SortedNames(dir_), std::vector<std::string>{"p.QzPatchStd"});
}

TEST_F(ProjectFile, AFileThatCannotBeCreatedIsReportedAndNothingIsLeft) {
    const std::string path = Path("missing-folder/p.QzPatchStd");
    EXPECT_FALSE(project::SaveProjectFile(path, Project(), Recorder()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, path + "\nDatei ließ sich nicht speichern!");
    EXPECT_EQ(messages_[0].icon, platform::BoxIcon::Error);
    // The empty folder also shows that saving does not create the missing parent folder.
    EXPECT_TRUE(qztest::SortedNames(dir_).empty());
}

TEST_F(ProjectFile, ReadOnlyFileIsRefusedWithTheSaveMessageAndStaysUnchanged) {
    const std::string path = Path("p.QzPatchStd");
    qztest::WriteFile(path, "kept content");
    ASSERT_EQ(platform::SetReadOnly(path, true), platform::kOk);
    Project p;
    p.fileName = "tool.exe";
    EXPECT_FALSE(project::SaveProjectFile(path, p, Recorder()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, path + "\nDatei ließ sich nicht speichern!");
    EXPECT_EQ(messages_[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(qztest::ReadFile(path), "kept content");
    // The flag must outlast the refused save; a file put in the place of the old one could show
    // the same content but lose it.
    EXPECT_TRUE(platform::IsReadOnly(path));
    EXPECT_EQ(qztest::SortedNames(dir_), std::vector<std::string>{"p.QzPatchStd"}) << "no work file is left";
}

TEST_F(ProjectFile, LookUpSearchesForwardSoAnEarlyPatchnameIsNotFound) {
    // FILENAME is found behind PATCHNAME, and from there the search only goes on. OLDFILENAME to
    // REGPATH are missing, but a miss does not move the position, so INSTALLDIR is still found.
    // PATCHNAME now lies behind the position and keeps its reset value.
    const Project p = LoadText(Wrap("<PATCHNAME>Early.exe</PATCHNAME>\r\n<FILENAME>tool.exe</FILENAME>\r\n"
                                    "<INSTALLDIR>C:\\x</INSTALLDIR>\r\n"));
    EXPECT_EQ(p.fileName, "tool.exe");
    EXPECT_EQ(p.installDir, "C:\\x");
    EXPECT_EQ(p.patchName, "Setup.exe");
}

TEST_F(ProjectFile, SelectionsAreSearchedBehindTheLastTextFound) {
    // TEXT_SEL0 stands between TEXT0 and TEXT1: the texts skip it, and the
    // selections, searched on behind TEXT1, no longer see it.
    const Project p = LoadText(Wrap("<TEXTE>\r\n<TEXT0>null</TEXT0>\r\n<TEXT_SEL0>0</TEXT_SEL0>\r\n"
                                    "<TEXT1>eins</TEXT1>\r\n<TEXT_SEL1>0</TEXT_SEL1>\r\n</TEXTE>\r\n"));
    // "null" is an ordinary text here, the German word for zero, and has no special meaning.
    EXPECT_EQ(p.texts[0], "null");
    EXPECT_EQ(p.texts[1], "eins");
    EXPECT_EQ(p.texts[2], project::StandardText(2));
    // The file holds 0 for this selection, so the 1 can only be the reset value.
    EXPECT_EQ(p.textSelections[0], 1);
    EXPECT_EQ(p.textSelections[1], 0);
}

TEST_F(ProjectFile, MissingElementsKeepTheirResetValues) {
    struct Case {
        const char* name;
        std::string inner;
        // Used as a mark for the case: 4 stands for the row in which TEXT2, TEXT4 and TEXT_SEL4
        // are present.
        int storedText;  // -1: none
    } cases[] = {
        {"no TEXTE", "<FILENAME>f</FILENAME>\r\n<TEXT0>lost</TEXT0>\r\n", -1},
        {"TEXT3 missing", "<TEXTE>\r\n<TEXT2>zwei</TEXT2>\r\n<TEXT4>vier</TEXT4>\r\n<TEXT_SEL4>0</TEXT_SEL4>\r\n</TEXTE>\r\n",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case TEXT0 stands directly under the root and must be ignored without TEXTE
        // around it. In the second, the gap at TEXT3 must not end the search, or TEXT4 would be
        // lost.
        const Project p = LoadText(Wrap(c.inner));
        for (int n = 0; n < 11; ++n) {
            // Texts 2 and 4 come from the file in this case and are checked after the loop.
            if (c.storedText == 4 && (n == 2 || n == 4)) continue;
            EXPECT_EQ(p.texts[static_cast<std::size_t>(n)], project::StandardText(n)) << n;
            EXPECT_EQ(p.textSelections[static_cast<std::size_t>(n)], n == 4 && c.storedText == 4 ? 0 : 1) << n;
        }
        if (c.storedText == 4) {
            EXPECT_EQ(p.texts[2], "zwei");
            EXPECT_EQ(p.texts[4], "vier");
            EXPECT_EQ(p.textSelections[4], 0);
        }
    }
}

TEST_F(ProjectFile, NumbersConvertLikeAtol) {
    // Leading blanks and a sign are accepted, reading stops at the first other character, and no
    // digits give 0. Values out of range stop at the 32-bit limits: 99999999999 gives 2147483647,
    // where keeping just the low 32 bits would give 1215752191. The lowest value is written as a
    // subtraction because 2147483648 does not fit an int.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"abc", 0}, {"2x", 2}, {"  -3", -3}, {"+2", 2}, {"", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The same text goes into two elements, so both places that convert numbers are covered.
        // In the "" case the elements are there but empty and give 0, unlike missing elements,
        // which keep 1.
        const Project p = LoadText(Wrap(std::string("<INSTALLPATHTYP>") + c.first + "</INSTALLPATHTYP>\r\n<TEXTE>\r\n<TEXT_SEL0>" +
                                        c.first + "</TEXT_SEL0>\r\n</TEXTE>\r\n"));
        EXPECT_EQ(p.installPathType, c.second);
        EXPECT_EQ(p.textSelections[0], c.second);
    }
}

TEST_F(ProjectFile, OnlyTheFiveEntitiesAreDecoded) {
    // The five named entities become their characters. A numeric reference, an unknown name and a
    // lone ampersand pass through unchanged, so "&#65;" does not turn into "A".
    const Project p = LoadText(Wrap("<FILENAME>&lt;&gt;&amp;&apos;&quot;|&#65;|&auml;|a & b</FILENAME>\r\n"));
    EXPECT_EQ(p.fileName, "<>&'\"|&#65;|&auml;|a & b");
}

TEST_F(ProjectFile, AnotherRootLoadsAsAResetProjectWithoutMessage) {
    // Loading counts as a success here, as LoadText expects by default, although nothing is taken
    // from the file.
    const Project p = LoadText("<?xml version=\"1.0\"?>\r\n<OTHER><FILENAME>x</FILENAME></OTHER>\r\n");
    EXPECT_EQ(p.fileName, "");
    EXPECT_EQ(p.texts, project::StandardTexts());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ProjectFile, UnusableFilesFailWithTheirMessages) {
    const std::string notXml = "Fehler beim Öffnen!!!\nDie Datei ist möglicherweise kein\nProjekt dieser Anwendung.";
    // An empty file, a text without markup and a root element that is never closed: three ways of
    // not being XML that must give the same message.
    for (const char* text : {"", "not xml at all", "<QZPATCHER_STANDARD><FILENAME>x</FILENAME>"}) {
        SCOPED_TRACE(text);
        // Messages add up over the passes, and the count of 1 below holds for one load only.
        messages_.clear();
        const Project p = LoadText(text, false);
        EXPECT_EQ(p.fileName, "") << "a failed open leaves a reset project";
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, notXml);
        EXPECT_EQ(messages_[0].icon, platform::BoxIcon::None);
    }

    messages_.clear();
    Project p;
    // Nothing is created under this name. A missing file has its own message and error icon and
    // does not get the "not a project" text.
    const std::string missing = Path("nothing.QzPatchStd");
    EXPECT_FALSE(project::LoadProjectFile(missing, &p, Recorder()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Die Datei " + missing + "\nkonnte nicht gefunden werden!");
    EXPECT_EQ(messages_[0].icon, platform::BoxIcon::Error);

    // Something stands there but cannot be read as a file: both messages, one after the other.
    messages_.clear();
    const std::string folder = Path("folder.QzPatchStd");
    ASSERT_EQ(platform::CreateFolder(folder), platform::kOk);
    EXPECT_FALSE(project::LoadProjectFile(folder, &p, Recorder()));
    // The size is checked with ASSERT, since both entries are indexed below. Their order is part
    // of the rule: first the failed opening with its path, then the general message.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].text, folder + "\nDatei ließ sich nicht öffnen!");
    EXPECT_EQ(messages_[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(messages_[1].text, notXml);
}

TEST(ProjectFileName, TheExtensionIsAppendedOnlyWhenMissingAnywhere) {
    // The extension is looked for anywhere in the name and without regard to case, so
    // "proj.qzpatchstd.bak" stays as it is. Another extension is not replaced: "proj.xml" gets the
    // project extension behind it.
    const std::pair<const char*, const char*> cases[] = {
        {"proj", "proj.QzPatchStd"},
        {"proj.qzpatchstd.bak", "proj.qzpatchstd.bak"},
        {"proj.QZPATCHSTD", "proj.QZPATCHSTD"},
        {"proj.xml", "proj.xml.QzPatchStd"},
    };
    for (const auto& c : cases) EXPECT_EQ(project::WithProjectExtension(c.first), c.second) << c.first;
}

}  // namespace
