// The one document that print-all writes into the main pane: every visible topic's body in turn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace viewer {

// How much of the bodies one printed part holds. WebKit lays out a part of this size in a few
// hundred megabytes; a whole large help file (lcl.chm: 140 MB) would take gigabytes.
constexpr std::size_t kPrintPartBytes = 4u << 20;

// Collects the style sheet link and the bodies topic by topic, in catalogue order.
class PrintAllDocument {
public:
    explicit PrintAllDocument(std::string helpFilePath) : path_(std::move(helpFilePath)) {}

    // One visible topic's text (hidden ones are never added): the first "<link rel="stylesheet"
    // tag found becomes the document's style sheet, pointed into the help file; the body is the
    // text between the end of the "<body" tag and "</body>". A page without "<body" adds nothing.
    void AddTopic(const std::string& page);

    // "<html><head>" link "</head><body>" (body "<br><hr><br>")... "</body></html>", with every
    // ` src="` pointed into the help file. The blank before the attribute stays, so that
    // "<img src=" keeps its tag name.
    std::string Build() const;

    // The same document cut into parts of whole topics, each a document of its own with the
    // same head, about maxBytes of bodies each (a topic larger than that is a part alone):
    // a page engine lays out a part at a time, and the printed parts joined in order are
    // the whole. A document without bodies is one part.
    std::vector<std::string> BuildParts(std::size_t maxBytes) const;
    std::size_t TopicCount() const { return bodies_.size(); }

private:
    std::string path_;
    std::string styleLink_;
    bool haveStyle_ = false;
    std::vector<std::string> bodies_;
};

}  // namespace viewer
