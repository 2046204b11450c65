// The one document that print-all writes into the main pane: every visible topic's body in turn.
#pragma once

#include <string>
#include <vector>

namespace viewer {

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

private:
    std::string path_;
    std::string styleLink_;
    bool haveStyle_ = false;
    std::vector<std::string> bodies_;
};

}  // namespace viewer
