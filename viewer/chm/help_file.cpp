// HelpFile: chmlib's open, enumerate, resolve and retrieve behind one small owner.
#include "viewer/chm/help_file.h"

#include <chm_lib.h>  // chm_open, chm_enumerate, chm_resolve_object, chm_retrieve_object

#include <cstring>

#include "viewer/chm/directory_repair.h"
#include "viewer/chm/text_rules.h"

namespace viewer {

const char* const kHiddenTopicPaths[4] = {"/index.html", "/ausblenden.html", "/befehle.html",
                                          "/befehlsrahmen.html"};

bool IsHiddenTopicPath(const std::string& entry) {
    const std::string lower = LowerCp1252(entry);
    for (const char* hidden : kHiddenTopicPaths)
        if (lower == hidden) return true;
    return false;
}

HelpFile::~HelpFile() { Close(); }

HelpFile::HelpFile(HelpFile&& other) noexcept : file_(other.file_), path_(std::move(other.path_)) {
    other.file_ = nullptr;
}

HelpFile& HelpFile::operator=(HelpFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = other.file_;
        path_ = std::move(other.path_);
        other.file_ = nullptr;
    }
    return *this;
}

bool HelpFile::Open(const std::string& path) {
    Close();
    // chmlib trusts the directory and the compression headers: damage there that would make it
    // loop, divide by zero or reserve gigabytes is refused first, as a damaged file.
    if (!DirectoryIsSound(path)) return false;
    file_ = chm_open(path.c_str());
    if (file_) path_ = path;
    return file_ != nullptr;
}

void HelpFile::Close() {
    if (file_) chm_close(file_);
    file_ = nullptr;
}

namespace {

int AddTopic(chmFile*, chmUnitInfo* info, void* context) {
    auto* catalogue = static_cast<std::vector<std::string>*>(context);
    const std::string lower = LowerCp1252(std::string(info->path, strnlen(info->path, sizeof info->path)));
    // ".htm" covers ".html" as well.
    if (lower.find(".htm") != std::string::npos) catalogue->push_back(lower);
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

CatalogueResult HelpFile::ListTopics(std::vector<std::string>* catalogue) const {
    catalogue->clear();
    if (!file_) return CatalogueResult::OpenFailed;
    // Listing chunks in front of the one the header names first (chmcmd names the second one)
    // are not walked by chmlib; their pages come first in directory order.
    for (const std::string& name : ListingChunksBeforeHead(path_)) {
        const std::string lower = LowerCp1252(name);
        if (lower.find(".htm") != std::string::npos) catalogue->push_back(lower);
    }
    if (chm_enumerate(file_, CHM_ENUMERATE_ALL, AddTopic, catalogue) == 0) return CatalogueResult::EnumerateFailed;
    return CatalogueResult::Ok;
}

namespace {

// The whole object into bytes; false when nothing could be read or it is too large.
bool Retrieve(chmFile* file, chmUnitInfo* info, std::string* bytes) {
    if (info->length > kMaxTopicBytes) return false;
    bytes->assign(static_cast<std::size_t>(info->length), '\0');
    if (info->length == 0) return true;
    const LONGINT64 got = chm_retrieve_object(file, info, reinterpret_cast<unsigned char*>(&(*bytes)[0]), 0,
                                              static_cast<LONGINT64>(info->length));
    if (got <= 0) return false;
    bytes->resize(static_cast<std::size_t>(got));
    return true;
}

}  // namespace

bool HelpFile::ReadObject(const std::string& objectPath, std::string* bytes) const {
    chmUnitInfo info{};
    if (!file_ || chm_resolve_object(file_, objectPath.c_str(), &info) != CHM_RESOLVE_SUCCESS) return false;
    return Retrieve(file_, &info, bytes);
}

TopicResult HelpFile::ReadTopic(const std::string& entry, std::string* text) const {
    if (IsHiddenTopicPath(entry)) return TopicResult::HiddenPath;
    chmUnitInfo info{};
    if (!file_ || chm_resolve_object(file_, entry.c_str(), &info) != CHM_RESOLVE_SUCCESS)
        return TopicResult::Unresolved;
    std::string bytes;
    if (!Retrieve(file_, &info, &bytes) || bytes.empty()) return TopicResult::Unreadable;
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    if (FindNoCase(bytes, kHiddenTopicTag) >= 0) return TopicResult::HiddenTag;
    *text = std::move(bytes);
    return TopicResult::Ok;
}

CatalogueResult FillCatalogue(const std::string& helpFilePath, std::vector<std::string>* catalogue) {
    catalogue->clear();
    HelpFile file;
    if (!file.Open(helpFilePath)) return CatalogueResult::OpenFailed;
    return file.ListTopics(catalogue);
}

}  // namespace viewer
