// Print-all's combined document, built as text.
#include "viewer/search/print_all.h"

#include "viewer/chm/text_rules.h"

namespace viewer {
namespace {

// Copies into a new string and never searches what it has inserted. That matters because the
// replacements used here contain the text they replace. The sought text must not be empty, or the
// position would not advance.
void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(text->size());
    std::size_t at = 0;
    for (std::size_t hit; (hit = text->find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(*text, at, hit - at);
        out += to;
    }
    out.append(*text, at, std::string::npos);
    *text = std::move(out);
}

}  // namespace

void PrintAllDocument::AddTopic(const std::string& page) {
    if (!haveStyle_) {
        const long link = FindNoCase(page, "<link rel=\"stylesheet");
        if (link >= 0) {
            const std::size_t from = static_cast<std::size_t>(link);
            const std::size_t close = page.find('>', from);
            // Lower-casing lets the replacement below find HREF in any case. The path is inserted
            // afterwards and keeps its own case.
            std::string tag = LowerCp1252(page.substr(from, close == std::string::npos ? std::string::npos
                                                                                          : close - from + 1));
            ReplaceAll(&tag, " href=\"", " href=\"its:" + path_ + "::");
            styleLink_ = std::move(tag);
            haveStyle_ = true;
        }
    }
    const long body = FindNoCase(page, "<body");
    if (body < 0) return;
    const std::size_t open = page.find('>', static_cast<std::size_t>(body));
    if (open == std::string::npos) {
        // An empty body still counts as a topic in TopicCount.
        bodies_.emplace_back();
        return;
    }
    const long end = FindNoCase(page, "</body>", static_cast<long>(open + 1));
    bodies_.push_back(end < 0 ? std::string() : page.substr(open + 1, static_cast<std::size_t>(end) - open - 1));
}

// No size exceeds npos, so there is one part, and BuildParts returns at least one.
std::string PrintAllDocument::Build() const { return BuildParts(std::string::npos).front(); }

std::vector<std::string> PrintAllDocument::BuildParts(std::size_t maxBytes) const {
    std::vector<std::string> parts;
    const std::string head = "<html><head>" + styleLink_ + "</head><body>";
    std::string doc = head;
    auto finish = [&] {
        doc += "</body></html>";
        ReplaceAll(&doc, " src=\"", " src=\"its:" + path_ + "::");
        parts.push_back(std::move(doc));
        doc = head;
    };
    for (const std::string& b : bodies_) {
        // The size is tested before a body is added, separators of earlier ones included. With a
        // limit of 10, two bodies of 4 bytes make two parts, as the first already takes 16 with
        // its 12-byte separator.
        if (doc.size() > head.size() && doc.size() - head.size() + b.size() > maxBytes) finish();
        doc += b + "<br><hr><br>";
    }
    finish();
    return parts;
}

}  // namespace viewer
