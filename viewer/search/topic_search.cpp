// The search loop over the catalogue and the find cursor.
#include "viewer/search/topic_search.h"

#include "viewer/chm/help_file.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"

namespace viewer {

// For "  ab " first is 2 and last is 3, so two bytes are kept. A term of blanks alone gives an
// empty string.
std::string TrimTerm(const std::string& term) {
    const std::size_t first = term.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = term.find_last_not_of(" \t");
    return term.substr(first, last - first + 1);
}

SearchResult SearchTopics(const std::string& helpFilePath, const std::vector<std::string>& catalogue,
                          const std::string& term, std::vector<SearchHit>* hits, const PageToText& toText,
                          const SearchProgress& progress) {
    // This return and the next come before hits is cleared, so the caller's earlier hits survive
    // both failures.
    if (term.size() < kMinSearchTermBytes) return SearchResult::TooShort;
    HelpFile file;
    if (!file.Open(helpFilePath)) return SearchResult::OpenFailed;
    hits->clear();
    std::string page;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // Asked before entries 0, 64, 128 and so on, so a search can be stopped before the first
        // topic is read.
        if (progress && (i % 64) == 0 && !progress(i, catalogue.size())) return SearchResult::Stopped;
        if (file.ReadTopic(catalogue[i], &page) != TopicResult::Ok || page.empty()) continue;
        // A toText callback must return CP1252 like PageText, because term is compared byte by
        // byte after folding.
        const std::string text = toText ? toText(page) : PageText(page);
        if (FindNoCase(text, term) < 0) continue;
        std::string title = PageTitle(page);
        if (title.empty()) continue;
        hits->push_back({i, std::move(title), PageIsUtf8(page)});
    }
    if (progress) progress(catalogue.size(), catalogue.size());
    return SearchResult::Ok;
}

// With two occurrences, successive calls return 0, 1, 0. If the count has shrunk below the
// bookmark, the call also wraps to 0; with no occurrences it returns -1 and forgets the bookmark.
int FindCursor::Next(const std::string& document, const std::string& term, int occurrences) {
    if (term != term_ || document != document_) bookmark_ = -1;
    term_ = term;
    document_ = document;
    const int next = bookmark_ + 1;
    if (next < occurrences) {
        bookmark_ = next;
        return next;
    }
    // Past the last one: from the top once more, when a bookmark had been in use.
    const bool hadBookmark = bookmark_ >= 0;
    bookmark_ = -1;
    if (hadBookmark && occurrences > 0) {
        bookmark_ = 0;
        return 0;
    }
    return -1;
}

}  // namespace viewer
