// The small help file of the viewer's tests, compiled with chmcmd into a folder of the test's own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace viewer_test {

// Builds a small compiled help file for a test. FixturePages supplies the pages as raw bytes,
// WorkDir names a folder for the process, and BuildHelpFile writes pages and project there, runs
// chmcmd and checks that its output exists. A test can change the page list before it is built.
// BuildHelpFile empties its folder first, so each help file needs a folder of its own if an
// earlier one is still in use.
struct FixturePage {
    const char* path;
    std::string bytes;
};

// Pages with entities and CP1252 umlauts, hidden pages, a style sheet, a picture, a zero byte.
inline std::vector<FixturePage> FixturePages() {
    // A 2 x 2 GIF, red.
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00, 0x3B};
    return {
        {"index.html", "<html><head><title>Start</title></head><body>Rahmen Gr&ouml;&szlig;e</body></html>"},
        {"seite1.html",
         "<html><head><title>Erste Seite &Uuml;bersicht</title>\n<LINK REL=\"stylesheet\" HREF=\"stil.css\" "
         "type=\"text/css\"></head>\n<body bgcolor=\"#ffffff\">\n<h1>Gr&ouml;&szlig;e der Dateien</h1>\n"
         "<p class=\"geheimklasse\">Die \xDC" "bersicht zeigt das Bild <img src=\"bild.gif\" alt=\"x\"> "
         "und noch einmal die Gr\xF6\xDF" "e.</p>\n</body></html>"},
        {"kapitel/A.HTM",
         "<html><head><title>Kapitel &amp; Anhang</title></head><body><p>Anhang mit Dateien und "
         "<b>Dateien</b> am Ende: dateien.</p></body></html>"},
        {"versteckt.html",
         "<html><head><META HTTP-EQUIV=\"QZVISIBLE\" CONTENT=\"NO\"><title>Versteckt</title></head>"
         "<body>Versteckte Dateien</body></html>"},
        {"ohnetitel.html", "<html><head></head><body>Dateien ohne Titel</body></html>"},
        {"null.html", std::string("<html><head><title>Mit Null</title></head><body>vorher") +
                          std::string(1, '\0') + "nachher</body></html>"},
        {"zweite.html",
         "<html><head><title>Zweite</title><link rel=\"stylesheet\" href=\"zwei.css\"></head>"
         "<body><p>Noch eine Seite</p></body></html>"},
        {"stil.css", "h1 { color: #0000c0; font-family: sans-serif; } p { color: #006000; }"},
        {"zwei.css", "p { color: #ff0000; }"},
        {"bild.gif", std::string(reinterpret_cast<const char*>(kGif), sizeof kGif)},
    };
}

// A folder of this test process's own under the build tree (ctest runs cases side by side).
inline std::string WorkDir(const std::string& name) {
    // With process id 4711 and the name "toc" the folder ends in 4711-toc. It is only named here;
    // BuildHelpFile creates it.
    return std::string(QZ_BINARY_DIR) + "/tests/viewer/work/" + std::to_string(::getpid()) + "-" + name;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given: the CP1252 letters, the zero byte and the picture must
    // reach the compiler unchanged.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Writes the pages and a project into dir and compiles dir/name; false when chmcmd fails.
// extraOptions: more "[OPTIONS]" lines, each ending in "\r\n" ("Contents file=toc.hhc\r\n").
inline bool BuildHelpFile(const std::string& dir, const std::string& name,
                          const std::vector<FixturePage>& pages, const std::string& defaultTopic = "seite1.html",
                          const std::string& extraOptions = {}) {
    if (std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/src/kapitel'").c_str()) != 0) return false;
    std::string project = "[OPTIONS]\r\nCompiled file=" + dir + "/" + name + "\r\nDefault topic=" + defaultTopic +
                          "\r\nTitle=Test\r\nLanguage=0x407 German (Germany)\r\n" + extraOptions + "\r\n[FILES]\r\n";
    for (const FixturePage& p : pages) {
        const std::string file = dir + "/src/" + p.path;
        const std::size_t slash = file.rfind('/');
        std::system(("mkdir -p '" + file.substr(0, slash) + "'").c_str());
        if (!WriteFile(file, p.bytes)) return false;
        project += std::string(p.path) + "\r\n";
    }
    if (!WriteFile(dir + "/src/help.hhp", project)) return false;
    const std::string command = "cd '" + dir + "/src' && chmcmd --no-html-scan help.hhp >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream check(dir + "/" + name);
    return static_cast<bool>(check);
}

// A contents page as the help compilers write it: a properties object first, folders without a
// page, upper- and lower-case tags, CP1252 bytes and entities, a list opened twice.
inline std::string FixtureContents() {
    return
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><HTML><HEAD><!-- Sitemap 1.0 --></HEAD><BODY>\n"
    "<OBJECT type=\"text/site properties\"><param name=\"ImageType\" value=\"Folder\"></OBJECT>\n"
    "<UL>\n"
    "  <LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Einf&uuml;hrung\">"
    "<param name=\"Local\" value=\"seite1.html\"></OBJECT>\n"
    "  <LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Kapitel \xDC" "bersicht\"></OBJECT>\n"
    "  <UL>\n"
    "    <LI><object type=\"text/sitemap\"><param name=\"name\" value=\"Anhang\">"
    "<param name=\"local\" value=\"kapitel/A.HTM#teil2\"></object>\n"
    "    <UL><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Tief\">"
    "<param name=\"Local\" value=\"ms-its:test.chm::/tief.html\"></OBJECT></UL></UL>\n"
    "    <LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Netz\">"
    "<param name=\"Local\" value=\"http://example.org/\"></OBJECT>\n"
    "  </UL>\n"
    "  <LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Zweite\">"
    "<param name=\"Local\" value=\"zweite.html\"></OBJECT>\n"
    "</UL></BODY></HTML>";
}

// An index page: a keyword with one topic, one with two (Name/Local pairs), sub-keywords.
inline std::string FixtureIndex() {
    return
    "<HTML><BODY><UL>\n"
    "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Abbruch\">"
    "<param name=\"Local\" value=\"seite1.html\"></OBJECT>\n"
    "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"TPrinter\">"
    "<param name=\"Local\" value=\"drucker.html\"></OBJECT></UL>\n"
    "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Gr&ouml;&szlig;e\">"
    "<param name=\"Name\" value=\"Erste Seite\"><param name=\"Local\" value=\"seite1.html\">"
    "<param name=\"Name\" value=\"Zweite Seite\"><param name=\"Local\" value=\"zweite.html\"></OBJECT>\n"
    "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Nur ein Name\"></OBJECT>\n"
    "</UL></BODY></HTML>";
}

// The fixture's pages with the contents (toc.hhc) and the index (index.hhk) above.
inline bool BuildHelpFileWithContents(const std::string& dir, const std::string& name) {
    std::vector<FixturePage> pages = FixturePages();
    pages.push_back({"toc.hhc", FixtureContents()});
    pages.push_back({"index.hhk", FixtureIndex()});
    return BuildHelpFile(dir, name, pages, "seite1.html", "Contents file=toc.hhc\r\nIndex file=index.hhk\r\n");
}

}  // namespace viewer_test
