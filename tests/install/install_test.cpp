// The packages as users get them: the Debian package unpacked into a scratch root, its builder run
// there by an ordinary user on the example project, its patch program and its help viewer, and
// lintian's verdict; the Windows installer run silently in a private Wine prefix, the type it
// registers, a build with the installed builder, and the silent uninstall that leaves nothing of ours.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/commands.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::Installed;
using qztest::Output;
using qztest::Quote;
using qztest::ReadFile;

// The ordinary user the programs run as when the tests run as root.
constexpr unsigned kUserId = 65534;

std::string PackageDir() { return QZ_PACKAGE_DIR; }

// The one file in the package folder whose name starts and ends so; empty when there is none.
std::string Find(const std::string& start, const std::string& end) {
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(PackageDir(), &entries) != platform::kOk) return {};
    for (const platform::DirEntry& e : entries)
        if (!e.isFolder && e.name.rfind(start, 0) == 0 && e.name.size() >= end.size() &&
            e.name.compare(e.name.size() - end.size(), end.size(), end) == 0)
            return platform::JoinPath(PackageDir(), e.name);
    return {};
}

// Runs a shell command with its output into files and no input; its exit status.
int Shell(const std::string& command, const std::string& out = "/dev/null", const std::string& err = "/dev/null") {
    const int status = std::system(("{ " + command + "; } >" + Quote(out) + " 2>" + Quote(err) + " </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRoot() { return ::geteuid() == 0; }

// The start of a command that runs as the ordinary user with home as its home and nothing else
// of the test's environment but the path (as root: uid 65534; otherwise the test's own user).
// Its runtime folder is home's "run", so the one-viewer lock is this test's alone.
std::string AsUser(const std::string& home) {
    const std::string env =
        "env -i PATH=/usr/bin:/bin HOME=" + Quote(home) + " XDG_RUNTIME_DIR=" + Quote(home + "/run") + " LANG=C.UTF-8 ";
    if (!IsRoot()) return env;
    return "setpriv --reuid " + std::to_string(kUserId) + " --regid " + std::to_string(kUserId) + " --clear-groups " + env;
}

// A folder the ordinary user owns.
void GiveToUser(const std::string& path) {
    if (!IsRoot()) return;
    ASSERT_EQ(Shell("chown -R " + std::to_string(kUserId) + ":" + std::to_string(kUserId) + " " + Quote(path)), 0);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Width and height from a PNG's header.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// ---------------------------------------------------------------------------------------------
// The Debian package, unpacked into a scratch root whose program folder nobody but root may write.

class DebianPackage : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        package_ = Find("qzpatch_", ".deb");
        if (package_.empty()) GTEST_SKIP() << "no Debian package in " << PackageDir() << " (make deb)";
        root_ = Path("root");
        home_ = Path("home");
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(platform::CreateFolder(home_), platform::kOk);
        ASSERT_EQ(platform::CreatePrivateFolder(home_ + "/run"), platform::kOk);
        GiveToUser(home_);
        ASSERT_EQ(Shell("dpkg-deb -x " + Quote(package_) + " " + Quote(root_), Path("x.out"), Path("x.err")), 0)
            << ReadFile(Path("x.err"));
        // As an installation leaves it: the user may read and run, not write.
        ASSERT_EQ(Shell("chmod -R a-w " + Quote(root_ + "/usr")), 0);
        program_ = root_ + "/usr/lib/qzpatch";
    }
    void TearDown() override {
        if (!root_.empty()) (void)Shell("chmod -R u+w " + Quote(root_));
    }

    std::string package_, root_, home_, program_;
};

TEST_F(DebianPackage, ItHoldsTheProgramFolderWithLinksMenuEntriesTheProjectTypeIconsManualPagesAndTheReadme) {
    for (const char* file : {"usr/lib/qzpatch/QzPatchStd", "usr/lib/qzpatch/libQzUtil.so", "usr/lib/qzpatch/qzpatch",
                             "usr/lib/qzpatch/QzPatch.exe", "usr/lib/qzpatch/QzPatcher.chm",
                             "usr/lib/qzpatch/Tools/Vistrel", "usr/lib/qzpatch/qzdelta",
                             "usr/share/applications/qzpatchstd.desktop", "usr/share/applications/vistrel.desktop",
                             "usr/share/mime/packages/qzpatchstd.xml", "usr/share/doc/qzpatch/README.md.gz",
                             "usr/share/doc/qzpatch/copyright", "usr/share/icons/hicolor/scalable/apps/qzpatchstd.svg",
                             "usr/share/icons/hicolor/scalable/apps/vistrel.svg"})
        EXPECT_TRUE(platform::Exists(Path("root/") + file)) << file;
    // The links lead into the program folder, so each program finds its folder's files.
    const struct {
        const char* link;
        const char* target;
    } links[] = {{"qzpatchstd", "../lib/qzpatch/QzPatchStd"},
                 {"vistrel", "../lib/qzpatch/Tools/Vistrel"},
                 {"qzdelta", "../lib/qzpatch/qzdelta"}};
    for (const auto& l : links)
        EXPECT_EQ(Output("readlink " + Quote(root_ + "/usr/bin/" + l.link)), std::string(l.target) + "\n") << l.link;
    EXPECT_EQ(Shell(Quote(root_ + "/usr/bin/qzdelta") + " --help", Path("help.out")), 0);
    EXPECT_NE(ReadFile(Path("help.out")).find("qzdelta create ALT NEU DELTA"), std::string::npos);

    // Menu entries: valid, German, opening what they are for.
    const std::string builder = ReadFile(root_ + "/usr/share/applications/qzpatchstd.desktop");
    const std::string viewer = ReadFile(root_ + "/usr/share/applications/vistrel.desktop");
    for (const char* line : {"Exec=qzpatchstd %f\n", "MimeType=application/x-qzpatchstd;\n", "Icon=qzpatchstd\n",
                             "GenericName=Patch-Ersteller\n"})
        EXPECT_NE(builder.find(line), std::string::npos) << line;
    for (const char* line : {"Exec=vistrel -titel Hilfe -chmfile %f\n", "MimeType=application/vnd.ms-htmlhelp;",
                             "GenericName=Hilfe-Betrachter\n"})
        EXPECT_NE(viewer.find(line), std::string::npos) << line;
    if (Installed("desktop-file-validate")) {
        EXPECT_EQ(Shell("desktop-file-validate " + Quote(root_ + "/usr/share/applications/qzpatchstd.desktop") + " " +
                            Quote(root_ + "/usr/share/applications/vistrel.desktop"),
                        Path("validate.out"), Path("validate.out")),
                  0)
            << ReadFile(Path("validate.out"));
    }

    // The project type as the shared MIME database compiles it: by extension (any case) and by root element.
    if (Installed("update-mime-database")) {
        const std::string mime = Path("mime");
        ASSERT_EQ(Shell("mkdir -p " + Quote(mime + "/packages") + " && cp " +
                      Quote(root_ + "/usr/share/mime/packages/qzpatchstd.xml") + " " + Quote(mime + "/packages") +
                      " && update-mime-database " + Quote(mime), Path("mime.out"), Path("mime.err")),
                  0)
            << ReadFile(Path("mime.err"));
        EXPECT_NE(ReadFile(mime + "/globs2").find("application/x-qzpatchstd:*.qzpatchstd"), std::string::npos);
        EXPECT_NE(ReadFile(mime + "/XMLnamespaces").find("QZPATCHER_STANDARD application/x-qzpatchstd"),
                  std::string::npos);
    }

    // The icons in every hicolor size, each of its size.
    for (const char* name : {"qzpatchstd", "vistrel"})
        for (unsigned size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
            const std::string png = root_ + "/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                    std::to_string(size) + "/apps/" + name + ".png";
            EXPECT_EQ(PngSize(png), std::make_pair(size, size)) << png;
        }

    // Manual pages that man reads without complaint and that name every switch and exit status.
    const struct {
        const char* page;
        std::vector<std::string> mentions;
    } pages[] = {
        {"qzpatchstd", {"-compile", "-quit", "-target", "-pack", "EXIT-STATUS", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}},
        {"vistrel", {"-titel", "-chmfile", "-htmlfile", "-startfile", "-pdf", "-printall", "EXIT-STATUS"}},
        {"qzdelta", {"create", "apply", "--help", "EXIT-STATUS", "QZ_THREADS"}},
    };
    for (const auto& p : pages) {
        const std::string file = root_ + "/usr/share/man/man1/" + p.page + ".1.gz";
        ASSERT_TRUE(platform::Exists(file)) << file;
        EXPECT_EQ(Shell("MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l " + Quote(file), Path("man.out"),
                      Path("man.err")),
                  0);
        EXPECT_EQ(ReadFile(Path("man.err")), "") << p.page;
        const std::string text = Output("MANWIDTH=100 LC_ALL=C.UTF-8 man -E UTF-8 -l " + Quote(file) + " | col -b");
        for (const std::string& m : p.mentions) EXPECT_NE(text.find(m), std::string::npos) << p.page << ": " << m;
    }
    // A page's exit statuses, each one opening a paragraph of its own.
    const std::string delta = Output("MANWIDTH=100 LC_ALL=C.UTF-8 man -E UTF-8 -l " +
                                     Quote(root_ + "/usr/share/man/man1/qzdelta.1.gz") + " | col -b");
    for (const char* code : {"0", "1", "2", "4", "5", "10"})
        EXPECT_NE(delta.find("\n       " + std::string(code) + " "), std::string::npos) << "exit status " << code;

    // What the programs link is what the package depends on (dh_shlibdeps).
    const std::string depends = Output("dpkg-deb -f " + Quote(package_) + " Depends");
    for (const char* library : {"libwxgtk3.2", "libwebkit2gtk", "libchm1", "libzip4", "libpugixml1v5"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
}

TEST_F(DebianPackage, AnOrdinaryUserBuildsTheExampleIntoTheirOwnFolderAndItsPatchProgramUpdatesAFile) {
    const std::string work = Path("work");
    ASSERT_EQ(Shell("mkdir -p " + Quote(work) + " && cp -r " + Quote(std::string(QZ_SOURCE_DIR) + "/examples/lager") + " " +
                  Quote(work)),
              0);
    GiveToUser(work);
    const std::vector<std::string> before = qztest::SortedNames(program_);
    const int built = Shell(AsUser(home_) + Quote(root_ + "/usr/bin/qzpatchstd") + " " + Quote(work + "/lager/lager.QzPatchStd") +
                              " -compile -quit -target linux",
                          Path("build.out"), Path("build.err"));
    ASSERT_EQ(built, 0) << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));

    // The program folder is the user's to read only: the build goes to the user's data folder and
    // the log says where, right after the line that opens every build.
    const std::string buildFolder = home_ + "/.local/share/qzpatch/Patch/lager/";
    const std::vector<std::string> log = Lines(ReadFile(Path("build.out")));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], " ");
    EXPECT_EQ(log[1], "Programmverzeichnis schreibgeschützt, erstellt wird in: " + buildFolder);
    EXPECT_EQ(log.back(), "Abgeschlossen");
    EXPECT_EQ(qztest::SortedNames(buildFolder), std::vector<std::string>{"Setup.exe"});
    EXPECT_TRUE(platform::IsFolder(home_ + "/.local/share/qzpatch/Project")) << "the file dialogs' first folder";
    EXPECT_EQ(qztest::SortedNames(program_), before) << "nothing beside the installed program";

    // The patch program, run by the same user, brings a copy of the old file to the new version.
    const std::string installed = work + "/installed";
    ASSERT_EQ(Shell("mkdir -p " + Quote(installed) + " && cp " + Quote(work + "/lager/alt/lager.cfg") + " " + Quote(installed)),
              0);
    GiveToUser(installed);
    const std::string patch = AsUser(home_) + Quote(buildFolder + "Setup.exe") + " -quiet -path " + Quote(installed);
    EXPECT_EQ(Shell(patch, Path("patch.out"), Path("patch.err")), 1) << ReadFile(Path("patch.err"));
    EXPECT_EQ(ReadFile(installed + "/lager.cfg"), ReadFile(work + "/lager/neu/lager.cfg"));
    EXPECT_EQ(Shell(patch), 0) << "already the new version";
}

TEST_F(DebianPackage, TheInstalledViewerPrintsEveryHelpTopicToAPdf) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    qztest::PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string pdf = home_ + "/alles.pdf";
    // The batch mode: every topic printed to the file, then the viewer ends by itself (the
    // deadline only stops a viewer that never does).
    const int status = Shell(AsUser(home_) + "DISPLAY=" + display.Name() + " VISTREL_NO_BALLOON=1 timeout 180 " +
                               Quote(root_ + "/usr/bin/vistrel") + " -titel Hilfe -chmfile " +
                               Quote(program_ + "/QzPatcher.chm") + " -htmlfile Erstellen.html -pdf " + Quote(pdf) +
                               " -printall",
                           Path("viewer.out"), Path("viewer.err"));
    ASSERT_EQ(status, 0) << ReadFile(Path("viewer.err"));
    EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
    if (Installed("pdftotext")) {
        const std::string text = Output("pdftotext " + Quote(pdf) + " -");
        for (const char* topic : {"Erstellen", "Sonstiges"}) EXPECT_NE(text.find(topic), std::string::npos) << topic;
    }
}

TEST_F(DebianPackage, LintianFindsNothingBeyondTheOverridesThatGiveTheirReasons) {
    if (!Installed("lintian")) GTEST_SKIP() << "lintian is not installed";
    (void)Shell("lintian --pedantic --info --display-info " + Quote(package_), Path("lintian.out"), Path("lintian.err"));
    std::vector<std::string> findings;
    for (const std::string& line : Lines(ReadFile(Path("lintian.out"))))
        if (line.size() > 2 && line[1] == ':' && line[0] != 'N') findings.push_back(line);
    EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
    // Each override carries its reason on the comment lines above it.
    const std::vector<std::string> overrides =
        Lines(ReadFile(std::string(QZ_SOURCE_DIR) + "/debian/qzpatch.lintian-overrides"));
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        if (overrides[i].empty() || overrides[i][0] == '#') continue;
        // Back over the overrides of the same reason to its comment.
        std::size_t above = i;
        while (above > 0 && !overrides[above - 1].empty() && overrides[above - 1][0] != '#') --above;
        EXPECT_TRUE(above > 0 && !overrides[above - 1].empty()) << "no reason above: " << overrides[i];
    }
}

// ---------------------------------------------------------------------------------------------
// The Windows installer, in a prefix of its own that the ordinary user owns.

class WindowsInstaller : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        setup_ = Find("QzPatch-Setup-", ".exe");
        if (setup_.empty()) GTEST_SKIP() << "no installer in " << PackageDir() << " (make win-installer)";
        if (!Installed("wine")) GTEST_SKIP() << "wine is not installed";
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        home_ = Path("home");
        prefix_ = home_ + "/prefix";
        ASSERT_EQ(platform::CreateFolder(home_), platform::kOk);
        ASSERT_EQ(platform::CreatePrivateFolder(home_ + "/run"), platform::kOk);
        // The ordinary user runs the installer from a folder of theirs: the build folder may lie
        // where only root can read (a checkout under a private temporary folder).
        const std::string copy = home_ + "/" + platform::FileNamePart(setup_);
        ASSERT_EQ(platform::CopyFileTo(setup_, copy, false), platform::kOk);
        setup_ = copy;
        GiveToUser(home_);
        // No display: boxes go to stderr; no menu files for the desktop of the machine.
        wine_ = AsUser(home_) + "WINEPREFIX=" + Quote(prefix_) +
                " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
        ASSERT_EQ(Shell(wine_ + "wineboot -i", Path("boot.out"), Path("boot.err")), 0) << ReadFile(Path("boot.err"));
        ASSERT_EQ(Shell(wine_ + "wineserver -w"), 0);
        programs_ = prefix_ + "/drive_c/Program Files/QzPatch";
        menu_ = prefix_ + "/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QzPatch Standard";
    }
    void TearDown() override {
        if (!prefix_.empty()) {
            (void)Shell(wine_ + "wineserver -k");
            (void)Shell("chmod -R u+w " + Quote(home_));
        }
    }
    // Runs a program of the prefix to its end and waits for everything it started (an
    // uninstaller continues from a copy of itself).
    int Wine(const std::string& arguments, const std::string& name) {
        const int status = Shell(wine_ + "wine " + arguments, Path(name + ".out"), Path(name + ".err"));
        (void)Shell(wine_ + "wineserver -w");
        return status;
    }
    std::string Registry() const { return ReadFile(prefix_ + "/system.reg"); }

    std::string setup_, home_, prefix_, wine_, programs_, menu_;
};

TEST_F(WindowsInstaller, SilentInstallRegistersTheTypeTheInstalledBuilderWorksInTheUsersDocumentsAndUninstallRemovesItAll) {
    ASSERT_EQ(Wine(Quote(setup_) + " /S", "install"), 0) << ReadFile(Path("install.err"));

    // The program folder in Program Files, the start menu, and the project type with the shell.
    EXPECT_EQ(qztest::SortedNames(programs_),
              (std::vector<std::string>{"Deinstallieren.exe", "QzPatch.exe", "QzPatchStd.exe", "QzPatcher.chm",
                                        "QzUtil.dll", "Tools", "qzdelta.exe"}));
    EXPECT_EQ(qztest::SortedNames(programs_ + "/Tools"), std::vector<std::string>{"Vistrel.exe"});
    EXPECT_EQ(qztest::SortedNames(menu_),
              (std::vector<std::string>{"QzPatch Standard - Hilfe.lnk", "QzPatch Standard deinstallieren.lnk",
                                        "QzPatch Standard.lnk"}));
    const std::string registry = Registry();
    const struct {
        const char* key;
        const char* value;
    } entries[] = {
        {"[Software\\\\Classes\\\\.QzPatchStd]", "@=\"QzPatchStd.Document\""},
        {"[Software\\\\Classes\\\\QzPatchStd.Document\\\\shell\\\\open\\\\command]",
         "@=\"\\\"C:\\\\Program Files\\\\QzPatch\\\\QzPatchStd.exe\\\" \\\"%1\\\"\""},
        {"[Software\\\\Classes\\\\QzPatchStd.Document\\\\DefaultIcon]",
         "@=\"C:\\\\Program Files\\\\QzPatch\\\\QzPatchStd.exe,0\""},
        {"[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\QzPatch]",
         "\"QuietUninstallString\"=\"\\\"C:\\\\Program Files\\\\QzPatch\\\\Deinstallieren.exe\\\" /S\""},
    };
    for (const auto& e : entries) {
        const std::size_t key = registry.find(e.key);
        ASSERT_NE(key, std::string::npos) << e.key;
        const std::size_t end = registry.find("\n[", key + 1);
        EXPECT_NE(registry.substr(key, end - key).find(e.value), std::string::npos) << e.key << " " << e.value;
    }
    // The icon the shell shows for the type is the program's own.
    EXPECT_NE(Output("wrestool -l " + Quote(programs_ + "/QzPatchStd.exe") + " 2>/dev/null").find("--type=14 --name=128"),
              std::string::npos);

    // The program folder as Program Files has it for a user: read only. The installed builder
    // builds the example into the user's documents and its log says so.
    ASSERT_EQ(Shell("chmod -R a-w " + Quote(programs_)), 0);
    const std::string work = home_ + "/work";
    ASSERT_EQ(Shell("mkdir -p " + Quote(work) + " && cp -r " + Quote(std::string(QZ_SOURCE_DIR) + "/examples/lager") + " " +
                  Quote(work)),
              0);
    GiveToUser(work);
    ASSERT_EQ(Wine(Quote("C:\\Program Files\\QzPatch\\QzPatchStd.exe") + " " + Quote("Z:" + work + "/lager/lager.QzPatchStd") +
                       " /compile /quit",
                   "build"),
              0)
        << ReadFile(Path("build.out")) << ReadFile(Path("build.err"));
    const std::vector<std::string> log = Lines(ReadFile(Path("build.out")));
    ASSERT_GE(log.size(), 2u);
    const std::string announced = "Programmverzeichnis schreibgeschützt, erstellt wird in: C:\\users\\";
    EXPECT_EQ(log[1].rfind(announced, 0), 0u) << log[1];
    EXPECT_NE(log[1].find("\\Documents\\QzPatch\\Patch\\lager\\"), std::string::npos) << log[1];
    EXPECT_EQ(log.back(), "Abgeschlossen");
    const std::string user = log[1].substr(announced.size(), log[1].find('\\', announced.size()) - announced.size());
    const std::string documents = prefix_ + "/drive_c/users/" + user + "/Documents/QzPatch";
    const std::string setup = documents + "/Patch/lager/Setup.exe";
    ASSERT_TRUE(platform::Exists(setup)) << setup;
    EXPECT_EQ(qztest::SortedNames(programs_).size(), 7u) << "nothing beside the installed program";

    // Its patch program updates a file.
    const std::string installed = work + "/installed";
    ASSERT_EQ(Shell("mkdir -p " + Quote(installed) + " && cp " + Quote(work + "/lager/alt/lager.cfg") + " " + Quote(installed)),
              0);
    GiveToUser(installed);
    EXPECT_EQ(Wine(Quote(setup) + " /quiet /path " + Quote("Z:" + installed), "patch"), 1) << ReadFile(Path("patch.err"));
    EXPECT_EQ(ReadFile(installed + "/lager.cfg"), ReadFile(work + "/lager/neu/lager.cfg"));

    // The silent uninstall (by an administrator, who may write the program folder) leaves no
    // program file, no start-menu entry and no key of ours; the user's patch program stays.
    ASSERT_EQ(Shell("chmod -R u+w " + Quote(programs_)), 0);
    EXPECT_EQ(Wine(Quote("C:\\Program Files\\QzPatch\\Deinstallieren.exe") + " /S", "uninstall"), 0)
        << ReadFile(Path("uninstall.err"));
    EXPECT_FALSE(platform::Exists(programs_)) << ::testing::PrintToString(qztest::SortedNames(programs_));
    EXPECT_FALSE(platform::Exists(menu_));
    const std::string after = Lower(Registry());
    for (const char* ours : {"qzpatchstd", "software\\\\olvenar", "uninstall\\\\qzpatch"})
        EXPECT_EQ(after.find(ours), std::string::npos) << ours;
    EXPECT_EQ(Lower(ReadFile(prefix_ + "/user.reg")).find("classes\\\\.qzpatchstd"), std::string::npos);
    EXPECT_TRUE(platform::Exists(setup)) << "the user's patch program stays";
}

TEST(PortableZip, HoldsTheWindowsProgramFolder) {
    const std::string zip = Find("QzPatch-", "-portable.zip");
    if (zip.empty()) GTEST_SKIP() << "no portable zip in " << PackageDir() << " (make win-installer)";
    const std::string listing = Output("unzip -Z1 " + Quote(zip));
    const std::vector<std::string> expected = {"QzPatch/",
                                               "QzPatch/Patch/",
                                               "QzPatch/Project/",
                                               "QzPatch/QzPatch.exe",
                                               "QzPatch/QzPatchStd.exe",
                                               "QzPatch/QzPatcher.chm",
                                               "QzPatch/QzUtil.dll",
                                               "QzPatch/Tools/",
                                               "QzPatch/Tools/Vistrel.exe",
                                               "QzPatch/qzdelta.exe"};
    std::vector<std::string> names = Lines(listing);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
