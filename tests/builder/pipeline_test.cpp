// The build pipeline: the log of a good build, every way a build ends early, the build folder, moving and the file tools.
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // alarm
#include <zip.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "builder/pipeline/build_pipeline.h"
#include "builder/pipeline/file_tools.h"
#include "package/script.h"
#include "package/trailer.h"
#include "platform/resource.h"
#include "platform/user_folders.h"
#include "recording_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using pipeline::BuildPipeline;
using pipeline::BuildResult;
using qztest::ReadFile;
using qztest::WriteFile;

// Embedded by the tests as the patcher program. The loop stops at exactly 4096 bytes: 22 bytes of
// heading and 194 times 21 of padding. As a global it outlives the tests, so the pointer given to
// RegisterResource stays valid.
const std::string kImage = [] {
    std::string image = "MZ fake patcher image\n";
    while (image.size() < 4096) image += "padding of the image ";
    return image;
}();

// An old and a new version of a small text file: the new one has much new,
// compressible text, so the packed delta comes out smaller than the delta.
std::string OldText() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the old configuration\n";
    return text;
}
std::string NewText() {
    std::string text = OldText();
    for (int i = 0; i < 400; ++i) text += "added setting number " + std::to_string(i) + " = enabled\n";
    return text;
}

// Sets up a program folder, two input files and a project ready to build, and records log lines,
// boxes and bar movements in frontEnd_. Tests change project_, make a BuildPipeline from Settings,
// build, and then look at the log and the build folder.
class Pipeline : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        programFolder_ = Path("prog");
        ASSERT_EQ(platform::CreateFolder(programFolder_), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(Path("in")), platform::kOk);
        WriteFile(Path("in/tool.cfg"), OldText());
        WriteFile(Path("in/new-tool.cfg"), NewText());
        // Registered under the id of the Windows patcher, which the default settings use, so a
        // build finds an image without the real patcher being embedded.
        platform::RegisterResource(pipeline::kPatcherResourceType, pipeline::kWindowsPatcherId, kImage.data(),
                                   kImage.size());
        project_.oldFileName = Path("in/tool.cfg");
        project_.newFileName = Path("in/new-tool.cfg");
        project_.fileName = "tool.cfg";
        project_.installDir = "x";
        project_.installPathType = 2;
    }

    // The list has a single candidate, so a test decides through it which library is bound: the
    // complete one by default, the one lacking an entry point, or a path that does not exist. The
    // pause is 0 so that builds do not wait.
    pipeline::PipelineSettings Settings(const std::string& library = QZ_FAKE_UTIL) {
        pipeline::PipelineSettings settings;
        settings.programFolder = programFolder_;
        settings.libraryCandidates = {library};
        settings.overallPauseMs = 0;
        return settings;
    }
    // Fits only while the old file's base name is tool: in/tool.cfg and in/tool both build here,
    // in/my.tool.exe does not. The trailing slash belongs to it, so file names are appended
    // directly.
    std::string BuildFolder() const { return programFolder_ + "/Patch/tool/"; }

    // The lines after the single-space line that every run starts with.
    std::vector<std::string> Log() const {
        // Works on a copy, so it can be called again after the same run. An empty log fails the
        // test but is not touched, since front and erase need at least one line.
        std::vector<std::string> lines = frontEnd_.lines;
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), " ");
            lines.erase(lines.begin());
        }
        return lines;
    }
    // A log shorter than n is returned whole; without the min the iterator would point before the
    // first line.
    static std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t n) {
        return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())),
                                        lines.end());
    }

    std::string programFolder_;
    project::Project project_;
    qztest::RecordingFrontEnd frontEnd_;
};

// The patch script inside a patch program, read back through its trailer.
std::string ScriptOf(const std::string& program) {
    const std::string bytes = ReadFile(program);
    package::PackageTrailer trailer;
    // The trailer is the last 25 bytes and gives the position of the script archive inside the
    // program. A trailer or archive that cannot be read comes back as a text in angle brackets, so
    // the failing comparison shows which step went wrong.
    if (package::DecodePackageTrailer(reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size() - 25, 25,
                                      &trailer) != package::TrailerResult::kOk)
        return "<no trailer>";
    const std::string archive = bytes.substr(trailer.scriptOffset, trailer.scriptLength);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer in the hands of archive, so that string has to live until the ZIP is
    // closed.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) return "<no archive>";
    std::string text;
    zip_file_t* member = zip_fopen_index(zip, 0, 0);
    char block[4096];
    // Ends at 0, the end of the member, and at a negative count, a read error. A member that could
    // not be opened skips the loop and leaves the text empty.
    for (zip_int64_t n; member != nullptr && (n = zip_fread(member, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    if (member != nullptr) zip_fclose(member);
    zip_discard(zip);
    return text;
}

TEST_F(Pipeline, AGoodBuildLogsEveryStepInOrderAndLeavesOnlyThePatchProgram) {
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_TRUE(builder.IsLibraryBound());
    EXPECT_TRUE(frontEnd_.boxes().empty());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);

    const std::string separator(180, '-');
    const std::string number = "(\\d{1,3}(\\.\\d{3})*)";
    const std::vector<std::string> expected = {
        "Erstelle Patch von Version >Keine< auf Version >Keine< für Datei: tool\\.cfg",
        separator,
        "Erstelle Checksumme für alte Datei\\.\\.\\.",
        "Erstelle Checksumme für neue Datei\\.\\.\\.",
        "Erstelle Patch \\(dieser Vorgang kann einige Zeit in Anspruch nehmen!\\)\\.\\.\\.",
        "Prüfe Patch\\.\\.\\.",
        "OK: Gepatchte alte und neue Datei sind gleich",
        "Komprimiere Patch\\.\\.\\.",
        separator,
        number + " alte Datei",
        number + " neue Datei",
        number + " Patch",
        number + " gepackt",
        "Ersparnis: -?\\d+%",
        separator,
        "Aufräumen\\.\\.\\.",
        "Abgeschlossen",
    };
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), expected.size()) << ::testing::PrintToString(log);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(std::regex_match(log[i], std::regex(expected[i]))) << i << ": " << log[i];

    // The summary's figures are the files' sizes, grouped, and the savings follow from them.
    auto figure = [&](std::size_t line) {
        std::string digits;
        for (const char c : log[line].substr(0, log[line].find(' ')))
            if (c != '.') digits += c;
        return std::stoll(digits);
    };
    EXPECT_EQ(figure(9), static_cast<long long>(OldText().size()));
    EXPECT_EQ(figure(10), static_cast<long long>(NewText().size()));
    EXPECT_EQ(log[10], pipeline::GroupThousands(std::to_string(NewText().size())) + " neue Datei");
    const long long packed = figure(12);
    EXPECT_GT(figure(11), packed);
    EXPECT_EQ(log[13], "Ersparnis: " + std::to_string((figure(10) - packed) * 100 / figure(10)) + "%");

    // The patch program: image, script archive, delta archive of the logged size, trailer.
    const std::string program = BuildFolder() + "Setup.exe";
    EXPECT_EQ(qztest::SortedNames(BuildFolder()), std::vector<std::string>{"Setup.exe"});
    const std::string bytes = ReadFile(program);
    EXPECT_EQ(bytes.substr(0, kImage.size()), kImage);
    package::PackageTrailer trailer;
    ASSERT_EQ(package::ReadPackageTrailer(program, &trailer), package::TrailerResult::kOk);
    EXPECT_EQ(trailer.scriptOffset, kImage.size());
    EXPECT_EQ(trailer.reserved, 0u);
    EXPECT_EQ(static_cast<long long>(bytes.size()) - 25 - trailer.scriptOffset - trailer.scriptLength, packed);
    EXPECT_EQ(bytes.substr(bytes.size() - 13), ">QZPATCH_STD<");

    EXPECT_EQ(frontEnd_.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(frontEnd_.overall, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 100}));
    EXPECT_EQ(frontEnd_.bar.ranges.back(), std::make_pair(0, 1));
    EXPECT_EQ(frontEnd_.bar.positions.back(), 1);
}

TEST_F(Pipeline, ADeltaThatPackingDoesNotShrinkHasNoPatchLineAndNegativeSavings) {
    // A new version of random bytes: the delta is mostly literal data that deflate
    // cannot shrink, and the archive adds its headers.
    std::mt19937 random(5);
    // The generator has a fixed seed and the standard fixes its sequence, so the noise is the same
    // in each run.
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(Path("in/new-tool.cfg"), noise);
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);

    package::PackageTrailer trailer;
    const std::string program = BuildFolder() + "Setup.exe";
    ASSERT_EQ(package::ReadPackageTrailer(program, &trailer), package::TrailerResult::kOk);
    const long long packed =
        static_cast<long long>(ReadFile(program).size()) - 25 - trailer.scriptOffset - trailer.scriptLength;
    // The premise of the test: the packed delta has to be larger than the 5000 bytes of the new
    // file, or the savings would not be negative. With 5300 bytes they would be (5000 - 5300) *
    // 100 / 5000, which is -6.
    ASSERT_GT(packed, 5000);
    const std::string separator(180, '-');
    const std::vector<std::string> summary = {
        separator,
        pipeline::GroupThousands(std::to_string(OldText().size())) + " alte Datei",
        "5.000 neue Datei",
        pipeline::GroupThousands(std::to_string(packed)) + " gepackt",
        "Ersparnis: " + std::to_string((5000 - packed) * 100 / 5000) + "%",
        separator,
        "Aufräumen...",
        "Abgeschlossen",
    };
    // The expected list goes from the size of the new file straight to the packed size. The line
    // ending in " Patch", which the good build has between them, is left out here.
    EXPECT_EQ(Tail(Log(), summary.size()), summary);
    EXPECT_EQ(summary[4].substr(0, 12), "Ersparnis: -");
}

TEST_F(Pipeline, ThePatchScriptCarriesTheProjectAndOneLinePerValue) {
    project_.texts[5] = "zwei\r\nZeilen";
    // This text and the two paths below contain a line break followed by what looks like another
    // key. If the break reached the script as it is, the script would hold a second installdir,
    // oldcrc, type or filename line.
    project_.texts[6] = "x\ninstalldir=\noldcrc=0";
    project_.textSelections[7] = 0;
    project_.regPath = "HKEY_CURRENT_USER\\x\ntype=0";
    project_.fixPath = "C:\\x\r\nfilename=other.cfg";
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    const std::string script = ScriptOf(BuildFolder() + "Setup.exe");
    ASSERT_EQ(script.substr(0, 8), "[main]\r\n") << script;

    std::vector<std::string> lines;
    for (std::size_t at = 0; at < script.size();) {
        // Splits at CR LF pairs alone, so a bare line feed that slipped into a value stays inside
        // its line and spoils the comparison below.
        const std::size_t end = script.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(script.substr(at, end - at));
        at = end + 2;
    }
    // One line for the section, 7 for the settings and 11 for the texts. msg0 therefore stands at
    // index 8 and msgN at 8 + N, up to msg10 at 18.
    ASSERT_EQ(lines.size(), 1u + 7u + 11u) << script;
    EXPECT_EQ(lines[1], "type=2");
    EXPECT_EQ(lines[2], "reg=HKEY_CURRENT_USER\\x\\ntype=0");
    EXPECT_EQ(lines[3], "fixpath=C:\\x\\r\\nfilename=other.cfg");
    EXPECT_EQ(lines[4], "installdir=x");
    EXPECT_EQ(lines[5], "filename=tool.cfg");
    // Not 0, so the line shows the checksum computed in the build and not the value hidden in text
    // 6.
    EXPECT_NE(lines[6], "oldcrc=0");
    EXPECT_EQ(lines[8 + 1], "msg1=Das Update war erfolgreich.");
    EXPECT_EQ(lines[8 + 5], "msg5=zwei\\r\\nZeilen");
    EXPECT_EQ(lines[8 + 6], "msg6=x\\ninstalldir=\\noldcrc=0") << "a text cannot add a key";
    // A text whose selection is 0 is written with an empty value, but its key stays, so the
    // numbering has no gap.
    EXPECT_EQ(lines[8 + 7], "msg7=");
}

TEST_F(Pipeline, AMissingLibraryIsReportedOnceAndEveryBuildRefuses) {
    BuildPipeline builder(frontEnd_, Settings(Path("nowhere/libQzUtil.so")));
    EXPECT_FALSE(builder.IsLibraryBound());
    ASSERT_EQ(frontEnd_.boxes().size(), 1u);
    EXPECT_EQ(frontEnd_.boxes()[0].text, "Die QzUtil.dll wurde nicht gefunden\nDaten können nicht geschrieben werden!");
    EXPECT_EQ(frontEnd_.boxes()[0].caption, "QzPatcher Standard");
    EXPECT_EQ(frontEnd_.boxes()[0].icon, platform::BoxIcon::Error);
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        EXPECT_EQ(Log(), std::vector<std::string>{"*** Nicht möglich, da QzUtil.dll fehlt!"});
    }
    EXPECT_EQ(frontEnd_.boxes().size(), 1u);
    EXPECT_TRUE(frontEnd_.busyChanges.empty()) << "a run ending this early never locks the window";
}

TEST_F(Pipeline, ALibraryWithoutOneEntryPointIsNotUsed) {
    BuildPipeline builder(frontEnd_, Settings(QZ_FAKE_UTIL_INCOMPLETE));
    EXPECT_FALSE(builder.IsLibraryBound());
    ASSERT_EQ(frontEnd_.boxes().size(), 1u);
    EXPECT_EQ(frontEnd_.boxes()[0].text, "Funktion in QzUtil.dll nicht gefunden");
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
    EXPECT_EQ(Log(), std::vector<std::string>{"*** Nicht möglich, da QzUtil.dll fehlt!"});
}

TEST_F(Pipeline, MissingInputFilesEndTheRunWithoutCleanUp) {
    struct Case {
        const char* name;
        std::string oldFile, newFile, line;
    } cases[] = {
        {"old", Path("in/gone.cfg"), Path("in/new-tool.cfg"), "Alte Datei " + Path("in/gone.cfg") + " nicht gefunden!"},
        {"new", Path("in/tool.cfg"), Path("in/gone.cfg"), "Neue Datei " + Path("in/gone.cfg") + " nicht gefunden!"},
        {"empty old", "", Path("in/new-tool.cfg"), "Alte Datei  nicht gefunden!"},
    };
    BuildPipeline builder(frontEnd_, Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project_.oldFileName = c.oldFile;
        project_.newFileName = c.newFile;
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        // The whole log is one line. No cleanup lines follow and the window is not locked, because
        // these checks come before the part of the run that does either.
        EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(frontEnd_.busyChanges.empty());
    EXPECT_TRUE(platform::IsFolder(programFolder_ + "/Patch/")) << "an empty old name builds in Patch itself";
}

TEST_F(Pipeline, FailuresAfterTheChecksAbortAndCleanUp) {
    struct Case {
        const char* name;
        const char* blocker;  // a folder standing where a work file goes
        int resourceId;
        std::vector<std::string> tail;
    } cases[] = {
        {"verification", "tool.pch", pipeline::kWindowsPatcherId,
         {"Prüfe Patch...", "*** Dateien sind nicht gleich!!!!!", "*** Abbruch!!!", "Aufräumen...", "Abgeschlossen"}},
        {"packing", "t0.tmp", pipeline::kWindowsPatcherId,
         {"Komprimiere Patch...", "*** Packen schlug fehl!!!!!", "*** Abbruch!!!", "Aufräumen...", "Abgeschlossen"}},
        {"image", nullptr, 999,
         {"Komprimiere Patch...", "*** Patch Erstellung schlug fehl!!!!!", "*** Abbruch!!!", "Aufräumen...",
          "Abgeschlossen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::RemoveTree(programFolder_ + "/Patch");
        ASSERT_EQ(platform::CreateFolder(programFolder_ + "/Patch"), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(BuildFolder()), platform::kOk);
        if (c.blocker != nullptr) {
            ASSERT_EQ(platform::CreateFolder(BuildFolder() + c.blocker), platform::kOk);
        }
        auto settings = Settings();
        settings.patcherResourceId = c.resourceId;
        BuildPipeline builder(frontEnd_, settings);
        frontEnd_.busyChanges.clear();
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        EXPECT_EQ(Tail(Log(), c.tail.size()), c.tail);
        EXPECT_EQ(frontEnd_.busyChanges, (std::vector<bool>{true, false}));
        std::vector<std::string> left = qztest::SortedNames(BuildFolder());
        if (c.blocker != nullptr) left.erase(std::find(left.begin(), left.end(), c.blocker));
        EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    }
    EXPECT_TRUE(frontEnd_.boxes().empty());
}

TEST_F(Pipeline, AFailedJoinLogsTheSummaryAndAFailedStoreAndStoresNothing) {
    // A folder where the script goes: the script cannot be saved, packed or joined to
    // the image, so what is left would only look like a patch program.
    ASSERT_EQ(platform::CreateFolder(Path("out")), platform::kOk);
    const std::string separator(180, '-');
    struct Case {
        std::string savePath, name, target;
    } cases[] = {
        {"<DEFAULT>", "Setup.exe", BuildFolder() + "Setup.exe"},
        {Path("out"), "Update.exe", Path("out") + "/Update.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        qztest::RemoveTree(programFolder_ + "/Patch");
        ASSERT_EQ(platform::CreateFolder(programFolder_ + "/Patch"), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(BuildFolder()), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(BuildFolder() + "t2.tmp"), platform::kOk);
        WriteFile(Path("out/Update.exe"), "previous");
        project_.patchSavePath = c.savePath;
        project_.patchName = c.name;
        frontEnd_.ClearBoxes();
        BuildPipeline builder(frontEnd_, Settings());
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);

        const std::vector<std::string> log = Log();
        EXPECT_EQ(std::find(log.begin(), log.end(), "*** Abbruch!!!"), log.end()) << ::testing::PrintToString(log);
        EXPECT_EQ(std::find(log.begin(), log.end(), "*** Patch Erstellung schlug fehl!!!!!"), log.end());
        const auto summary = std::find(log.begin(), log.end(), "Komprimiere Patch...");
        ASSERT_NE(summary, log.end());
        ASSERT_GE(log.end() - summary, 12);
        EXPECT_EQ(summary[1], separator);
        EXPECT_TRUE(std::regex_match(summary[2], std::regex("[0-9.]+ alte Datei"))) << summary[2];
        // The program never got its name in the build folder: that move is the one that failed.
        const std::vector<std::string> tail = Tail(log, 6);
        EXPECT_EQ(tail[0], "*** Das Verschieben der Datei:'" + BuildFolder() + "t1.tmp'");
        EXPECT_EQ(tail[1], "*** nach: '" + BuildFolder() + "Setup.exe' schlug fehl!");
        EXPECT_EQ(tail[2].substr(0, 12), "*** Grund: \"");
        EXPECT_EQ(tail[3], separator);
        EXPECT_EQ(tail[4], "Aufräumen...");
        EXPECT_EQ(tail[5], "Abgeschlossen");

        EXPECT_EQ(qztest::SortedNames(BuildFolder()), std::vector<std::string>{"t2.tmp"}) << "no Setup.exe";
        EXPECT_EQ(ReadFile(Path("out/Update.exe")), "previous");
        // The script that could not be saved was the only message box.
        ASSERT_EQ(frontEnd_.boxes().size(), 1u);
        EXPECT_EQ(frontEnd_.boxes()[0].text, BuildFolder() + "t2.tmp\nDatei ließ sich nicht speichern!");
    }
}

TEST_F(Pipeline, AnInputThatIsNoRegularFileFailsTheProofInsteadOfBeingReadForever) {
    // Opening or reading a pipe without a writer blocks, and /dev/zero has no end, so a builder
    // that just reads its input would hang here. The checks for a missing file let both through,
    // since both exist; it is the comparison that fails.
    ASSERT_EQ(mkfifo(Path("in/pipe.cfg").c_str(), 0644), 0);  // nobody writes to it
    struct Case {
        const char* what;
        std::string oldFile, newFile;
    } cases[] = {
        {"old file a pipe", Path("in/pipe.cfg"), Path("in/new-tool.cfg")},
        {"new file an endless device", Path("in/tool.cfg"), "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontEnd_.lines.clear();
        project_.oldFileName = c.oldFile;
        project_.newFileName = c.newFile;
        BuildPipeline builder(frontEnd_, Settings());
        alarm(60);  // a build that reads forever ends the test program instead of hanging it
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        // The alarm must be cancelled, or it would kill the test program during a later test.
        alarm(0);
        const std::vector<std::string> tail = {"Prüfe Patch...", "*** Dateien sind nicht gleich!!!!!", "*** Abbruch!!!",
                                               "Aufräumen...", "Abgeschlossen"};
        EXPECT_EQ(Tail(Log(), tail.size()), tail);
    }
}

TEST_F(Pipeline, EscapeConfirmedStopsAtTheNextCheckAndDeclinedGoesOn) {
    // Escape while the checksums run: the check before the delta asks.
    frontEnd_.onLine = [this](const std::string& line) {
        if (line == "Erstelle Checksumme für neue Datei...") frontEnd_.cancelKey = true;
    };
    frontEnd_.Answer({platform::BoxAnswer::Yes});
    BuildPipeline builder(frontEnd_, Settings());
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
    EXPECT_EQ(Tail(Log(), 3),
              (std::vector<std::string>{"Erstelle Checksumme für neue Datei...", "Aufräumen...", "Abgeschlossen"}));
    ASSERT_EQ(frontEnd_.boxes().size(), 1u);
    EXPECT_EQ(frontEnd_.boxes()[0].text, "Wollen Sie den Vorgang abbrechen?");
    EXPECT_EQ(frontEnd_.boxes()[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(frontEnd_.boxes()[0].icon, platform::BoxIcon::Question);
    EXPECT_FALSE(platform::Exists(BuildFolder() + "Setup.exe"));

    // The flag is cleared at the next start; answering No lets the build finish.
    frontEnd_.ClearBoxes();
    frontEnd_.Answer({platform::BoxAnswer::No});
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    EXPECT_EQ(frontEnd_.boxes().size(), 1u);
    EXPECT_EQ(Log().back(), "Abgeschlossen");
}

TEST_F(Pipeline, ASecondBuildCannotStartInsideTheFirst) {
    BuildPipeline builder(frontEnd_, Settings());
    std::vector<BuildResult> inner;
    frontEnd_.onLine = [&](const std::string& line) {
        // The log callback runs inside the first build, as an event handler of the window could.
        // The inner call must return at once and leave the outer build unharmed, which still ends
        // stored.
        if (line == "Prüfe Patch...") inner.push_back(builder.BuildPatch(project_));
    };
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    EXPECT_EQ(inner, std::vector<BuildResult>{BuildResult::kAlreadyRunning});
    EXPECT_FALSE(builder.IsRunning());
}

TEST_F(Pipeline, EachRunFirstClearsThePreviousWorkFilesAndADottedBaseNameWorks) {
    WriteFile(Path("in/my.tool.exe"), OldText());
    project_.oldFileName = Path("in/my.tool.exe");
    // The base name loses just its last extension, so my.tool.exe builds in my.tool.
    const std::string folder = programFolder_ + "/Patch/my.tool/";
    ASSERT_EQ(platform::CreateFolder(programFolder_ + "/Patch"), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(folder), platform::kOk);
    // The .tmp and .pch files and the old Setup.exe go before the build; notes.txt and README are
    // no work files and stay.
    for (const char* stale : {"old.tmp", "my.tool.pch", "t5.tmp", "Setup.exe", "notes.txt", "README"})
        WriteFile(folder + stale, "stale");
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    EXPECT_EQ(qztest::SortedNames(folder), (std::vector<std::string>{"README", "Setup.exe", "notes.txt"}));
    EXPECT_NE(ReadFile(folder + "Setup.exe"), "stale");
    EXPECT_EQ(Log()[0], "Erstelle Patch von Version >Keine< auf Version >Keine< für Datei: my.tool.exe");
}

TEST_F(Pipeline, AnOldFileWithoutExtensionAndOneFileForBothVersionsBuild) {
    WriteFile(Path("in/tool"), OldText());
    project_.oldFileName = Path("in/tool");
    project_.newFileName = Path("in/tool");
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(log[0], "Erstelle Patch von Version >Keine< auf Version >Keine< für Datei: tool");
    EXPECT_NE(std::find(log.begin(), log.end(), "OK: Gepatchte alte und neue Datei sind gleich"), log.end());
    EXPECT_EQ(qztest::SortedNames(BuildFolder()), std::vector<std::string>{"Setup.exe"});
}

TEST_F(Pipeline, ThePatchProgramMovesToItsSaveLocation) {
    ASSERT_EQ(platform::CreateFolder(Path("out")), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(programFolder_ + "/Patch"), platform::kOk);
    ASSERT_EQ(platform::CreateFolder(BuildFolder()), platform::kOk);
    struct Case {
        std::string savePath, name, target;
    } cases[] = {
        {"<DEFAULT>", "Setup.exe", BuildFolder() + "Setup.exe"},
        {"<default>", "Update.exe", BuildFolder() + "/Update.exe"},
        {Path("out"), "Update.exe", Path("out") + "/Update.exe"},
        // The build folder named outright: the program stays where it is.
        {BuildFolder(), "Setup.exe", BuildFolder() + "Setup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savePath + " + " + c.name);
        project_.patchSavePath = c.savePath;
        project_.patchName = c.name;
        BuildPipeline builder(frontEnd_, Settings());
        // The second target has a double slash, as the build folder already ends in one; Linux
        // treats that as the same path. The default pair and a save path that ends in a slash give
        // a single one.
        EXPECT_EQ(builder.SaveTargetFor(project_), c.target);
        WriteFile(c.target, "previous");
        ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
        EXPECT_EQ(ReadFile(c.target).substr(0, kImage.size()), kImage) << "the old file is replaced";
        if (c.target != BuildFolder() + "Setup.exe") {
            EXPECT_FALSE(platform::Exists(BuildFolder() + "Setup.exe"));
        }
        (void)platform::RemoveFile(c.target);
    }
    // "<DEFAULT>" anywhere in the target stands for the build folder.
    project_.patchSavePath = "<DEFAULT>";
    project_.patchName = "sub<DEFAULT>x.exe";
    BuildPipeline builder(frontEnd_, Settings());
    // The placeholder is replaced in the name as well as in the path, so the build folder appears
    // twice in the result.
    EXPECT_EQ(builder.SaveTargetFor(project_), BuildFolder() + "/sub" + BuildFolder() + "x.exe");
}

TEST_F(Pipeline, AnInstalledBuilderBuildsInTheUsersFolderAndItsLogSaysWhere) {
    // The program folder of an installed builder is only read; ProgramPlaces gave the user's.
    const std::string user = Path("home/.local/share/qzpatch");
    ASSERT_TRUE(platform::CreateFolders(user));
    pipeline::PipelineSettings settings = Settings();
    settings.userWorkFolder = user;
    BuildPipeline builder(frontEnd_, settings);
    const std::string buildFolder = user + "/Patch/tool/";
    EXPECT_EQ(builder.BuildFolderFor(project_), buildFolder);
    EXPECT_EQ(builder.SaveTargetFor(project_), buildFolder + "Setup.exe");
    ASSERT_EQ(builder.BuildPatch(project_), BuildResult::kStored);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Programmverzeichnis schreibgeschützt, erstellt wird in: " + buildFolder);
    EXPECT_EQ(log.back(), "Abgeschlossen");
    EXPECT_EQ(qztest::SortedNames(buildFolder), std::vector<std::string>{"Setup.exe"});
    EXPECT_TRUE(qztest::SortedNames(programFolder_).empty()) << "nothing is written beside the program";

    // A writable program folder (no user folder given) logs no such line: the log is as it always was.
    frontEnd_.lines.clear();
    BuildPipeline portable(frontEnd_, Settings());
    ASSERT_EQ(portable.BuildPatch(project_), BuildResult::kStored);
    EXPECT_EQ(Log().front().rfind("Erstelle Patch von Version", 0), 0u) << Log().front();
}

TEST_F(Pipeline, AnEmptySavePathPutsTheSeparatorBeforeThePatchName) {
    // Not the folder the builder was started from.
    BuildPipeline builder(frontEnd_, Settings());
    project_.patchSavePath = "";
    EXPECT_EQ(builder.SaveTargetFor(project_), std::string(1, platform::PathSeparator()) + "Setup.exe");
    project_.patchName = "Update.exe";
    EXPECT_EQ(builder.SaveTargetFor(project_), std::string(1, platform::PathSeparator()) + "Update.exe");
}

TEST_F(Pipeline, ADocumentBuildsFromPathsBesideItsProjectFile) {
    ASSERT_EQ(platform::CreateFolder(Path("dist")), platform::kOk);
    project::ProjectDocument document;
    document.Data() = project_;
    document.Data().oldFileName = "in/tool.cfg";
    document.Data().newFileName = "in\\new-tool.cfg";
    document.Data().patchSavePath = "dist";
    // The document's path supplies the folder for the relative names; no project file is written
    // there.
    document.SetPath(Path("tool.QzPatchStd"));
    BuildPipeline builder(frontEnd_, Settings());
    ASSERT_EQ(builder.BuildPatch(document), BuildResult::kStored) << ::testing::PrintToString(frontEnd_.lines);
    EXPECT_EQ(ReadFile(Path("dist/Setup.exe")).substr(0, kImage.size()), kImage);
    EXPECT_EQ(document.Data().patchSavePath, "dist") << "the document keeps its own text";
}

TEST_F(Pipeline, AProjectWrittenOnWindowsGetsTheBuildFolderOfItsBaseName) {
    project_.oldFileName = "C:\\Alt\\tool.exe";
    BuildPipeline builder(frontEnd_, Settings());
    // A backslash counts as a separator on Linux too. Otherwise the whole Windows path would be
    // taken for the base name and the builder would make a folder with that odd name, which the
    // list further down rules out.
    EXPECT_EQ(builder.BuildFolderFor(project_), programFolder_ + "/Patch/tool/");
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
    EXPECT_EQ(Log(), std::vector<std::string>{"Alte Datei C:\\Alt\\tool.exe nicht gefunden!"});
    EXPECT_EQ(qztest::SortedNames(programFolder_ + "/Patch"), std::vector<std::string>{"tool"});

    // The title names the file without its folder.
    project::ProjectDocument document;
    document.Data() = project_;
    document.Data().oldFileName = "in\\tool.cfg";
    document.SetPath(Path("tool.QzPatchStd"));
    ASSERT_EQ(builder.BuildPatch(document), BuildResult::kStored);
    EXPECT_EQ(Log()[0], "Erstelle Patch von Version >Keine< auf Version >Keine< für Datei: tool.cfg");
}

TEST_F(Pipeline, AFailedMoveIsLoggedWithItsReasonAndTheBuildFails) {
    project_.patchSavePath = Path("no/such/folder");
    BuildPipeline builder(frontEnd_, Settings());
    EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
    const std::vector<std::string> tail = Tail(Log(), 6);
    EXPECT_EQ(tail[0], "*** Das Verschieben der Datei:'" + BuildFolder() + "Setup.exe'");
    EXPECT_EQ(tail[1], "*** nach: '" + Path("no/such/folder") + "/Setup.exe' schlug fehl!");
    // The reason starts at index 11 with a quote that has no partner; more than 12 characters
    // means that a text from the system follows it.
    EXPECT_EQ(tail[2].substr(0, 11), "*** Grund: ");
    EXPECT_GT(tail[2].size(), 12u);
    EXPECT_EQ(tail[2][11], '"');
    EXPECT_EQ(tail[3], std::string(180, '-'));
    EXPECT_EQ(tail[4], "Aufräumen...");
    // Compare the failed join, where nothing is left: here the program is finished and only its
    // move failed, so the work is not lost.
    EXPECT_TRUE(platform::Exists(BuildFolder() + "Setup.exe")) << "the patch program stays in the build folder";
}

TEST_F(Pipeline, WithoutAFinishedPatchProgramNothingIsStoredAndThePreviousOneIsKept) {
    // Something that will not go stands where "Setup.exe" goes, so the finished
    // program cannot take that name: a folder, or a read-only file of an earlier run
    // that the user (here: the unattended answer No) does not let go.
    ASSERT_EQ(platform::CreateFolder(Path("out")), platform::kOk);
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "read-only file");
        qztest::RemoveTree(programFolder_ + "/Patch");
        ASSERT_EQ(platform::CreateFolder(programFolder_ + "/Patch"), platform::kOk);
        ASSERT_EQ(platform::CreateFolder(BuildFolder()), platform::kOk);
        const std::string stale = BuildFolder() + "Setup.exe";
        if (folder) {
            ASSERT_EQ(platform::CreateFolder(stale), platform::kOk);
        } else {
            WriteFile(stale, "earlier run");
            ASSERT_EQ(platform::SetReadOnly(stale, true), platform::kOk);
        }
        WriteFile(Path("out/Update.exe"), "previous");
        BuildPipeline builder(frontEnd_, Settings());

        project_.patchSavePath = Path("out");
        project_.patchName = "Update.exe";
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        EXPECT_EQ(ReadFile(Path("out/Update.exe")), "previous");
        // The finished program (t1.tmp) could not take the build folder's name, held by what stands there.
        const std::vector<std::string> tail = Tail(Log(), 6);
        EXPECT_EQ(tail[0], "*** Das Verschieben der Datei:'" + BuildFolder() + "t1.tmp'");
        EXPECT_EQ(tail[1], "*** nach: '" + stale + "' schlug fehl!");
        EXPECT_EQ(tail[2].substr(0, 12), "*** Grund: \"");

        project_.patchSavePath = "<DEFAULT>";
        project_.patchName = "Setup.exe";
        EXPECT_EQ(builder.BuildPatch(project_), BuildResult::kFailed);
        EXPECT_EQ(Tail(Log(), 6)[0], "*** Das Verschieben der Datei:'" + BuildFolder() + "t1.tmp'");
        if (!folder) {
            EXPECT_EQ(ReadFile(stale), "earlier run");
        }
        (void)platform::SetReadOnly(stale, false);
    }
}

TEST_F(Pipeline, CompareFilesTellsEqualFromDifferent) {
    WriteFile(Path("a"), "same bytes");
    WriteFile(Path("b"), "same bytes");
    WriteFile(Path("c"), "same bytez");
    WriteFile(Path("d"), "same bytes!");
    BuildPipeline builder(frontEnd_, Settings());
    EXPECT_TRUE(builder.CompareFiles(Path("a"), Path("b")));
    EXPECT_FALSE(builder.CompareFiles(Path("a"), Path("c")));
    EXPECT_EQ(frontEnd_.bar.positions.back(), 9) << "the bar stops at the equal bytes";
    // d begins with all of a and is one byte longer, so comparing just the common length would
    // call them equal.
    EXPECT_FALSE(builder.CompareFiles(Path("a"), Path("d")));
    EXPECT_FALSE(builder.CompareFiles(Path("a"), Path("missing")));
    EXPECT_TRUE(builder.CompareFiles(Path("missing"), Path("missing"))) << "one path: nothing is read";
}

TEST_F(Pipeline, AppendFileMovesTheBarOnlyForLargeSources) {
    BuildPipeline builder(frontEnd_, Settings());
    WriteFile(Path("dest"), "head");
    WriteFile(Path("small"), std::string(150000, 's'));
    // On success the joined file has the third name and both parts are gone. 150000 bytes do not
    // set a range; the bar just goes to 1.
    EXPECT_TRUE(builder.AppendFile(Path("dest"), Path("small"), Path("joined")));
    EXPECT_EQ(frontEnd_.bar.ranges.size(), 0u);
    EXPECT_EQ(frontEnd_.bar.positions, std::vector<std::int32_t>{1});
    EXPECT_EQ(ReadFile(Path("joined")), "head" + std::string(150000, 's'));
    EXPECT_FALSE(platform::Exists(Path("dest")));
    EXPECT_FALSE(platform::Exists(Path("small")));

    frontEnd_.bar.Clear();
    const std::string large(25 << 20, 'L');
    WriteFile(Path("large"), large);
    // Here the result has the name of the first part, so that file must be extended and kept, not
    // deleted after the join.
    EXPECT_TRUE(builder.AppendFile(Path("joined"), Path("large"), Path("joined")));
    EXPECT_EQ(pipeline::FileSize(Path("joined")), 4 + 150000 + (25 << 20));
    ASSERT_EQ(frontEnd_.bar.ranges.size(), 1u);
    // 25 MiB hold 2 whole chunks of 10, so the range ends at 2. The count reaches 3 after the last
    // partial chunk and is then set back to 2. With another chunk size the positions differ, hence
    // the condition.
    if (frontEnd_.bar.ranges[0].second == 2) {  // 10 MiB chunks: 10, 10, 5, then the read of 0 bytes
        EXPECT_EQ(frontEnd_.bar.positions, (std::vector<std::int32_t>{0, 0, 1, 2, 3, 2}));
    }

    // Nothing to append, or nothing to append to.
    WriteFile(Path("empty"), "");
    WriteFile(Path("src"), "data");
    EXPECT_FALSE(builder.AppendFile(Path("joined"), Path("empty"), Path("other")));
    EXPECT_TRUE(platform::Exists(Path("joined")));
    EXPECT_TRUE(platform::Exists(Path("empty")));
    // With an empty first part the call reports failure but still moves the source to the new
    // name, so false does not mean that nothing has changed.
    EXPECT_FALSE(builder.AppendFile(Path("empty"), Path("src"), Path("renamed")));
    EXPECT_EQ(ReadFile(Path("renamed")), "data");
}

TEST_F(Pipeline, AFileThatWillNotGoIsTriedFiveTimesThenTheUserIsAsked) {
    // A folder with content cannot be deleted as a file.
    ASSERT_EQ(platform::CreateFolder(Path("stuck")), platform::kOk);
    WriteFile(Path("stuck/inside"), "x");
    frontEnd_.Answer({platform::BoxAnswer::Yes, platform::BoxAnswer::No});
    EXPECT_FALSE(pipeline::DeleteWithRetry(frontEnd_, Path("stuck")));
    ASSERT_EQ(frontEnd_.boxes().size(), 2u);
    EXPECT_EQ(frontEnd_.boxes()[0].caption, "QzKoffer");
    EXPECT_EQ(frontEnd_.boxes()[0].text.find(Path("stuck") + "\nEs wurde jetzt fünf mal vergeblich versucht"), 0u);
    EXPECT_NE(frontEnd_.boxes()[1].text.find("Soll es erneut versucht werden?"), std::string::npos);
    EXPECT_TRUE(pipeline::DeleteWithRetry(frontEnd_, Path("never-there")));
    WriteFile(Path("plain"), "x");
    EXPECT_TRUE(pipeline::DeleteWithRetry(frontEnd_, Path("plain")));
    EXPECT_FALSE(platform::Exists(Path("plain")));
}

TEST_F(Pipeline, AReadOnlyFileIsAskedAboutInEveryAttemptUntilTheUserAgrees) {
    const std::string question = "\nist schreibgeschützt. Möchten Sie den Schutz entfernen?";
    WriteFile(Path("ro"), "x");
    ASSERT_EQ(platform::SetReadOnly(Path("ro"), true), platform::kOk);
    frontEnd_.Answer({platform::BoxAnswer::No, platform::BoxAnswer::No, platform::BoxAnswer::Yes});
    EXPECT_TRUE(pipeline::DeleteWithRetry(frontEnd_, Path("ro")));
    EXPECT_FALSE(platform::Exists(Path("ro")));
    ASSERT_EQ(frontEnd_.boxes().size(), 3u);
    for (const platform::BoxRequest& box : frontEnd_.boxes()) {
        EXPECT_EQ(box.text, Path("ro") + question);
        EXPECT_EQ(box.caption, "QzKoffer");
        EXPECT_EQ(box.buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(box.icon, platform::BoxIcon::Question);
    }

    // Always No: one question per attempt, then whether to go on; the file stays.
    frontEnd_.ClearBoxes();
    WriteFile(Path("kept"), "x");
    ASSERT_EQ(platform::SetReadOnly(Path("kept"), true), platform::kOk);
    EXPECT_FALSE(pipeline::DeleteWithRetry(frontEnd_, Path("kept")));
    ASSERT_EQ(frontEnd_.boxes().size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(frontEnd_.boxes()[i].text, Path("kept") + question) << i;
    EXPECT_EQ(frontEnd_.boxes()[5].text.find(Path("kept") + "\nEs wurde jetzt fünf mal"), 0u);
    EXPECT_TRUE(platform::Exists(Path("kept")));
}

TEST_F(Pipeline, ATrailerThatCannotBeWrittenIsLoggedAndItsFileDeleted) {
    BuildPipeline builder(frontEnd_, Settings());
    builder.WriteTrailer(Path("missing"));
    EXPECT_EQ(frontEnd_.lines, std::vector<std::string>{"]Fehler beim schreiben der Checksumme!"});
    EXPECT_FALSE(platform::Exists(Path("missing")));

    // A read-only file cannot be opened for writing; the user lets it go.
    frontEnd_.lines.clear();
    WriteFile(Path("ro.exe"), "image");
    ASSERT_EQ(platform::SetReadOnly(Path("ro.exe"), true), platform::kOk);
    frontEnd_.Answer({platform::BoxAnswer::Yes});
    builder.WriteTrailer(Path("ro.exe"));
    EXPECT_EQ(frontEnd_.lines, std::vector<std::string>{"]Fehler beim schreiben der Checksumme!"});
    EXPECT_FALSE(platform::Exists(Path("ro.exe"))) << "no half-made patch program is left";

    // A writable file gets the two values, the reserved word and the marker.
    frontEnd_.lines.clear();
    WriteFile(Path("ok.exe"), "image");
    builder.WriteTrailer(Path("ok.exe"));
    EXPECT_TRUE(frontEnd_.lines.empty());
    EXPECT_EQ(ReadFile(Path("ok.exe")), "image" + std::string(12, '\0') + ">QZPATCH_STD<");
}

TEST_F(Pipeline, DeleteMatchingRemovesOnlyMatchingFiles) {
    const std::string folder = Path("work");
    ASSERT_EQ(platform::CreateFolder(folder), platform::kOk);
    for (const char* name : {"t0.tmp", ".tmp", "x.y.tmp", "x.tmp.bak", "T1.TMP", "readme", "a.pch"})
        WriteFile(folder + "/" + name, "x");
    ASSERT_EQ(platform::SetReadOnly(folder + "/x.y.tmp", true), platform::kOk);  // goes all the same
    ASSERT_EQ(platform::CreateFolder(folder + "/sub.tmp"), platform::kOk);
    // With false, subfolders are not searched. The folder sub.tmp fits the pattern but is no file,
    // and T1.TMP differs in case, so both stay.
    pipeline::DeleteMatching(folder, "*.tmp", false);
    EXPECT_EQ(qztest::SortedNames(folder),
              (std::vector<std::string>{"T1.TMP", "a.pch", "readme", "sub.tmp", "x.tmp.bak"}));

    WriteFile(folder + "/sub.tmp/inner.txt", "x");
    WriteFile(folder + "/sub.tmp/keep", "x");
    // With true the search goes into subfolders. "*.*" asks for a real dot here, unlike on
    // Windows, where it also takes names without one.
    pipeline::DeleteMatching(folder, "*.*", true);
    EXPECT_EQ(qztest::SortedNames(folder), (std::vector<std::string>{"readme", "sub.tmp"}))
        << "names without a dot stay, and so does the folder that holds one";
    EXPECT_EQ(qztest::SortedNames(folder + "/sub.tmp"), std::vector<std::string>{"keep"});
}

TEST(FileTools, WildcardMatch) {
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"t0.tmp", "*.tmp", true},   {"tool.pch", "*.pch", true},  {"my.tool.tmp", "*.tmp", true},
        {"T0.TMP", "*.tmp", false},  {"a.b.c", "*.*", true},       {"readme", "*.*", false},
        {".tmp", "*.tmp", true},     {"x.tmp.bak", "*.tmp", false}, {"abc", "a?c", true},
        {"ab", "ab?", false},        {"abc", "a**c", true},        {"abc", "*", true},
        {"", "*", true},             {"", "?", false},             {"aXbXc", "*X*c", true},
        {"mississippi", "*sip*", true}, {"abc", "abcd", false},    {"abcd", "abc", false},
    };
    // In mississippi a match for *sip* that starts at "sis" has to be given up for a later s. The
    // other edge cases are an empty name, which * takes and ? does not, and patterns longer or
    // shorter than the name.
    for (const auto& c : cases)
        EXPECT_EQ(pipeline::WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileTools, GroupThousands) {
    const std::pair<std::string, std::string> cases[] = {
        {"1234567", "1.234.567"}, {"-1000", "-1.000"}, {"999", "999"}, {"1000", "1.000"},
        {"-999", "-999"},         {"12x45", "12x45"},  {"", ""},       {"100000", "100.000"},
        {std::string(129, '1'), std::string(129, '1')},
    };
    for (const auto& c : cases) EXPECT_EQ(pipeline::GroupThousands(c.first), c.second) << c.first;
    // 128 digits are still grouped: (128 - 1) / 3 gives 42 points. With 129 the text comes back
    // unchanged, as does one that is not a number.
    EXPECT_EQ(pipeline::GroupThousands(std::string(128, '9')).size(), 128u + 42u);
}

TEST(FileTools, SavingsAreTruncatedTowardZero) {
    EXPECT_EQ(pipeline::SavingsPercent(1000, 250), 75);
    EXPECT_EQ(pipeline::SavingsPercent(1000, 1200), -20);
    EXPECT_EQ(pipeline::SavingsPercent(3, 2), 33);
    // -100 / 3 is -33.3; rounding down would give -34.
    EXPECT_EQ(pipeline::SavingsPercent(3, 4), -33);
    // An empty new file must not lead to a division by zero.
    EXPECT_EQ(pipeline::SavingsPercent(0, 100), 0);
    EXPECT_EQ(pipeline::SavingsPercent(std::int64_t{1} << 40, 1), 99) << "64-bit arithmetic";
}

TEST(FileTools, SystemErrorTextHasAQuoteInFrontAndNoLineBreaks) {
    std::string text = "stale";
    // Code 0 means no error, so there is no text, and the old content has to go.
    EXPECT_FALSE(pipeline::SystemErrorText(0, &text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(pipeline::SystemErrorText(platform::kErrFileNotFound, &text));
    EXPECT_EQ(text[0], '"');
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
