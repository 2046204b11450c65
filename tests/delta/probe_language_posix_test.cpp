// The version probe on posix, where the user's language comes from the locale of messages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "delta/delta.h"
#include "platform/file.h"

namespace {

// A German user is shown the German block of an image that has a German and an English
// (US) one, as the system's version functions show it; everybody else the English one.
TEST(ProbeLanguage, TheUsersLanguageFromTheLocaleOfMessagesComesBeforeEnglish) {
    const std::string dll = platform::JoinPath(QZ_DELTA_FIXTURES, "version_languages.dll");
    ASSERT_TRUE(platform::Exists(dll)) << dll << " was not made at build time";
    struct Locale {
        const char *all, *messages, *lang, *version;
    };
    const Locale locales[] = {
        {"de_DE.UTF-8", nullptr, nullptr, "1.0.0.2"},
        {nullptr, "de_DE", "en_US.UTF-8", "1.0.0.2"},
        {nullptr, nullptr, "de_DE.UTF-8", "1.0.0.2"},
        {"C", nullptr, "de_DE.UTF-8", "2.0"},
        {"fr_FR.UTF-8", nullptr, nullptr, "2.0"},  // no French block: English (US)
        {nullptr, nullptr, nullptr, "2.0"},
    };
    for (const Locale& l : locales) {
        SCOPED_TRACE(std::string(l.all ? l.all : "-") + " " + (l.messages ? l.messages : "-") + " " +
                     (l.lang ? l.lang : "-"));
        const std::pair<const char*, const char*> variables[] = {
            {"LC_ALL", l.all}, {"LC_MESSAGES", l.messages}, {"LANG", l.lang}};
        for (const auto& [name, value] : variables) {
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        EXPECT_EQ(delta::VersionText(dll), l.version);
    }
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

}  // namespace
