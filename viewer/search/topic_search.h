// Full-text search over the topic catalogue, and the step-through of hits inside one topic.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace viewer {

// Terms shorter than this (in bytes, after trimming) are refused: "Mindestens drei Zeichen bitte!".
constexpr std::size_t kMinSearchTermBytes = 3;

struct SearchHit {
    std::size_t index = 0;  // into the catalogue
    std::string title;      // decoded by the title rule, in the page's own encoding
    bool utf8 = false;      // the page (and so the title) is UTF-8
};

enum class SearchResult {
    Ok,          // hits may still be empty: "Begriff nicht gefunden!"
    TooShort,    // "Mindestens drei Zeichen bitte!"
    OpenFailed,  // "   *** ERROR ***\n"
    Stopped,     // the user stopped it; hits holds what was found so far
};

// Turns a page into the text the term is matched against (PageText, or the browser's own).
using PageToText = std::function<std::string(const std::string& page)>;
// Called now and then with the entries done so far; false stops the search.
using SearchProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The term with blanks (and tabs) trimmed from both ends.
std::string TrimTerm(const std::string& term);

// Searches every catalogue entry of the help file for term (code page 1252, trimmed by the
// caller): hidden and unreadable topics are skipped, a match in the page's text lists the
// topic under its title, a topic without a title is not listed. Hits come in catalogue order.
[[nodiscard]] SearchResult SearchTopics(const std::string& helpFilePath, const std::vector<std::string>& catalogue,
                                        const std::string& term, std::vector<SearchHit>* hits,
                                        const PageToText& toText = {}, const SearchProgress& progress = {});

// Which occurrence of the term a click on a result scrolls to: the first one, then on each
// further click in the same document with the same term the next one, wrapping to the first.
// A new term or another document starts again from the first.
class FindCursor {
public:
    // occurrences: how many the document holds now. Returns the occurrence to show, or -1.
    int Next(const std::string& document, const std::string& term, int occurrences);
    void Forget() { bookmark_ = -1; }

private:
    std::string document_;
    std::string term_;
    int bookmark_ = -1;
};

}  // namespace viewer
