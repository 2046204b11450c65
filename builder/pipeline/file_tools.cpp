// File-level helpers of the build.
#include "builder/pipeline/file_tools.h"

#include <cctype>
#include <vector>

#include "platform/file.h"
#include "platform/text.h"     // EqualsIgnoringAsciiCase

namespace pipeline {

namespace {

constexpr int kDeleteAttempts = 5;
constexpr unsigned kDeleteRetryPauseMs = 30;
constexpr const char* kDeleteCaption = "QzKoffer";

platform::BoxAnswer AskDeletion(FrontEnd& frontEnd, const std::string& text) {
    platform::BoxRequest request;
    request.caption = kDeleteCaption;
    request.text = text;
    request.icon = platform::BoxIcon::Question;
    request.buttons = platform::BoxButtons::YesNo;
    request.taskModal = true;
    request.owner = frontEnd.OwnerWindow();
    return frontEnd.ShowMessageBox(request);
}

bool TryDelete(const std::string& path) {
    return !platform::Exists(path) || platform::RemoveFile(path) == platform::kOk;
}

}  // namespace

bool WildcardMatch(const std::string& name, const std::string& pattern) {
    // Greedy with one backtrack point: the last "*" seen and where its run would end.
    std::size_t n = 0, p = 0;
    std::size_t starPattern = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            starPattern = p;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string::npos) {
            p = starPattern;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void DeleteMatching(const std::string& folder, const std::string& pattern, bool withSubfolders) {
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(folder, &entries) != platform::kOk) return;
    for (const platform::DirEntry& entry : entries) {
        const std::string path = platform::JoinPath(folder, entry.name);
        if (!entry.isFolder) {
            if (WildcardMatch(entry.name, pattern)) {
                (void)platform::SetAttributesNormal(path);
                (void)platform::RemoveFile(path);
            }
        } else if (withSubfolders) {
            DeleteMatching(path, pattern, true);
            (void)platform::SetAttributesNormal(path);
            (void)platform::RemoveFolder(path);
        }
    }
    if (withSubfolders && platform::EqualsIgnoringAsciiCase(pattern, "*.*")) (void)platform::RemoveFolder(folder);
}

bool DeleteWithRetry(FrontEnd& frontEnd, const std::string& path) {
    for (;;) {
        platform::SetLastError(platform::kOk);
        for (int attempt = 1; attempt <= kDeleteAttempts; ++attempt) {
            if (TryDelete(path)) return true;
            if (platform::IsReadOnly(path)) {
                const platform::BoxAnswer answer =
                    AskDeletion(frontEnd, path + "\nist schreibgeschützt. Möchten Sie den Schutz entfernen?");
                if (answer == platform::BoxAnswer::Yes) (void)platform::SetAttributesNormal(path);
                platform::SetLastError(platform::kOk);
                if (TryDelete(path)) return true;
            }
            if (attempt < kDeleteAttempts) platform::SleepMs(kDeleteRetryPauseMs);
        }
        const platform::BoxAnswer again = AskDeletion(
            frontEnd, path +
                          "\nEs wurde jetzt fünf mal vergeblich versucht diese Datei zu löschen!\n"
                          "Scheinbar wird der Zugriff von irgendeinem anderen Programm untersagt\n"
                          "oder die Datei ist schreibgeschützt.\n\nSoll es erneut versucht werden?");
        if (again != platform::BoxAnswer::Yes) return false;
    }
}

std::string GroupThousands(const std::string& text) {
    constexpr std::size_t kMinDigits = 4;
    constexpr std::size_t kMaxDigits = 128;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.size() < kMinDigits || digits.size() > kMaxDigits) return text;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return text;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::int64_t SavingsPercent(std::int64_t newSize, std::int64_t packedSize) {
    return newSize > 0 ? (newSize - packedSize) * 100 / newSize : 0;
}

std::int64_t FileSize(const std::string& path) {
    platform::File file;
    if (file.Open(path, platform::File::Mode::Read) != platform::kOk) return 0;
    std::uint64_t size = 0;
    if (file.Size(&size) != platform::kOk) return 0;
    return static_cast<std::int64_t>(size);
}

bool SystemErrorText(platform::ErrorCode code, std::string* text) {
    text->clear();
    if (code == platform::kOk) return false;
    std::string wording;
    for (const char c : platform::ErrorText(code))
        if (c != '\r' && c != '\n') wording += c;
    *text = "\"" + wording;
    return true;
}

}  // namespace pipeline
