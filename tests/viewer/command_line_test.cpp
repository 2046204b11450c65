// The viewer's command line: title rule, value rule, defaults and the program folder for "..".
#include <gtest/gtest.h>

#include "viewer/app/command_line.h"

namespace {

// Feeds literal command lines to the viewer's parser and compares the four resulting values:
// title, help file, topic and home page. Parsing and defaults are separate steps, so
// ParseViewerCommandLine must run before ApplyViewerDefaults, which changes the parsed options in
// place. The title decides what that second step does: without one the other values are replaced,
// with one they are kept. JoinArguments covers the step before parsing, where separate arguments
// become one line.
TEST(ViewerCommandLine, ReadsTheBuildersLineOnEitherSwitchCharacter) {
    struct Case {
        const char* line;
        // Characters that may start a key. With "/-" both forms work; with "-" alone a slash is
        // ordinary text, which paths need.
        const char* switches;
        const char* title;
        const char* help;
        const char* topic;
        const char* home;
    } cases[] = {
        {"/titel \"QzPatch Standard - Online-Hilfe\" /chmfile \"C:\\Pro gramme\\QzPatcher.chm\" /htmlfile "
         "Dateien.html /startfile hilfe.html",
         "/-", "QzPatch Standard - Online-Hilfe", "C:\\Pro gramme\\QzPatcher.chm", "Dateien.html", "hilfe.html"},
        {"-titel \"Hilfe\" -chmfile \"/opt/a b/x.chm\" -htmlfile seite.html", "-", "Hilfe", "/opt/a b/x.chm",
         "seite.html", ""},
        {"/TITEL \"Gro\xDF\" /ChmFile Mixed.CHM", "/-", "Gro\xDF", "Mixed.CHM", "", ""},
        {"-titel \"ohne Ende -chmfile x", "-", "ohne Ende -chmfile x", "x", "", ""},
        // On posix only "-" starts a key: a path holding "/titel" is not one.
        {"-titel \"T\" -chmfile /daten/titel/h.chm", "-", "T", "/daten/titel/h.chm", "", ""},
        {"-titel T -htmlfile", "-", "T", "", "", ""},
        {"-titel \"T\" -htmlfile \"a.html \"", "-", "T", "", "a.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const viewer::ViewerOptions o = viewer::ParseViewerCommandLine(c.line, c.switches);
        EXPECT_EQ(o.title, c.title);
        EXPECT_EQ(o.helpFile, c.help);
        EXPECT_EQ(o.topic, c.topic);
        EXPECT_EQ(o.homePage, c.home);
    }
}

TEST(ViewerCommandLine, DefaultsReplaceEverythingWithoutATitle) {
    viewer::ViewerOptions none = viewer::ParseViewerCommandLine("", "-");
    viewer::ApplyViewerDefaults("/prog/", &none);
    EXPECT_EQ(none.title, "Vistrel3");
    EXPECT_EQ(none.helpFile, "installer.chm");
    EXPECT_EQ(none.topic, "hilfe.html");
    EXPECT_EQ(none.homePage, "hilfe.html");

    // A help file without a title does not count: the name given here is thrown away for the
    // default.
    viewer::ViewerOptions onlyFile = viewer::ParseViewerCommandLine("-chmfile eigene.chm", "-");
    viewer::ApplyViewerDefaults("/prog/", &onlyFile);
    EXPECT_EQ(onlyFile.helpFile, "installer.chm");

    viewer::ViewerOptions climbing = viewer::ParseViewerCommandLine("-titel \"T\" -chmfile ../doc/h.chm", "-");
    viewer::ApplyViewerDefaults("/opt/qz/Tools/", &climbing);
    // The program folder is put in front as it stands, so it must end in a slash, and the ".."
    // stays in the result.
    EXPECT_EQ(climbing.helpFile, "/opt/qz/Tools/../doc/h.chm");
    EXPECT_EQ(climbing.topic, "");  // a title keeps the other values, empty ones included
}

TEST(ViewerCommandLine, JoinsPosixArgumentsIntoOneLine) {
    // An argument with blanks gets quotes so that it remains one value, and an empty one becomes a
    // pair of quotes so that it is not lost.
    EXPECT_EQ(viewer::JoinArguments({"-titel", "QzPatch Standard - Online-Hilfe", "-htmlfile", "a.html", ""}),
              "-titel \"QzPatch Standard - Online-Hilfe\" -htmlfile a.html \"\"");
}

}  // namespace
