// Compiled help files (.chm) over chmlib: the topic catalogue and reading one topic's text.
//
// Paths inside a help file are rooted and use forward slashes ("/kapitel/a.htm"); chmlib finds
// them without regard to case. Texts are the page bytes as they stand (code page 1252 in the
// files this viewer is made for).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct chmFile;

namespace viewer {

// Pages that are never searched or printed: the start and frame pages of the builder's help.
extern const char* const kHiddenTopicPaths[4];
// A page carrying this tag anywhere (compared without regard to case) is hidden as well.
constexpr char kHiddenTopicTag[] = "<meta http-equiv=\"qzvisible\" content=\"no\">";

// Objects larger than this are not read as topics: no page of a help file comes near it, and a
// damaged directory entry must not make the viewer reserve gigabytes.
constexpr std::uint64_t kMaxTopicBytes = 64u << 20;

enum class CatalogueResult {
    Ok,
    OpenFailed,       // not there, or not a help file: the catalogue stays empty, nothing is shown
    EnumerateFailed,  // the directory could not be walked to its end: "   *** ERROR ***\n"
};

enum class TopicResult {
    Ok,
    HiddenPath,  // one of kHiddenTopicPaths
    Unresolved,  // not in the directory
    Unreadable,  // nothing could be read, or the object is larger than kMaxTopicBytes
    HiddenTag,   // carries kHiddenTopicTag
};

// An open help file; closes itself. One operation (catalogue, search, print-all) opens it once.
class HelpFile {
public:
    HelpFile() = default;
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;
    HelpFile(HelpFile&& other) noexcept;
    HelpFile& operator=(HelpFile&& other) noexcept;

    // False when the file cannot be opened or is not a help file.
    [[nodiscard]] bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();

    // Every object whose lower-cased path contains ".htm", lower-cased, in directory order.
    [[nodiscard]] CatalogueResult ListTopics(std::vector<std::string>* catalogue) const;

    // The bytes of one object, whole (for the browser: pages, style sheets, pictures).
    // False when it is not there or cannot be read.
    [[nodiscard]] bool ReadObject(const std::string& objectPath, std::string* bytes) const;

    // One catalogue entry as search and print-all read it: hidden paths are skipped, the
    // object is read whole, the text ends at its first zero byte, and a page with the hiding
    // tag is skipped. text is set only with TopicResult::Ok.
    [[nodiscard]] TopicResult ReadTopic(const std::string& entry, std::string* text) const;

private:
    chmFile* file_ = nullptr;
    std::string path_;
};

// True for one of kHiddenTopicPaths, compared without regard to case.
bool IsHiddenTopicPath(const std::string& entry);

// Opens the file, lists its topics, closes it (the catalogue is emptied first).
[[nodiscard]] CatalogueResult FillCatalogue(const std::string& helpFilePath, std::vector<std::string>* catalogue);

}  // namespace viewer
