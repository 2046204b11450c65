// A help file's contents tree (.hhc) and keyword index (.hhk), read from their sitemap pages.
//
// Both are HTML: nested <UL> lists whose <LI> items each hold an <OBJECT type="text/sitemap">
// with <param name=... value=...> lines. "Name" is the text shown, "Local" the topic. A contents
// item without "Local" is a folder only; an index keyword may carry several Name/Local pairs
// after its own Name (one topic each), and nested lists are sub-keywords. Texts are code page
// 1252 unless the page declares UTF-8, with HTML entities; everything here is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace viewer {

// A topic a sitemap names, as the viewer shows it: "/folder/page.html#anchor" inside the help
// file (rooted, folders as the sitemap page's own folder makes them), or an address outside it
// ("http://...") kept as written. Empty when the item names none.
std::string SitemapTopic(std::string_view local, std::string_view sitemapFolder);

// The form a topic is looked up by: lower case, without "#anchor".
std::string TopicKey(std::string_view topic);

struct ContentsNode {
    std::string title;
    std::string topic;  // SitemapTopic; empty for a folder without a page
    int parent = -1;
    std::vector<int> children;
};

class ContentsTree {
public:
    // sitemapPath: the .hhc object ("/Default.hhc"), whose folder relative topics start from.
    static ContentsTree Parse(std::string_view page, std::string_view sitemapPath);

    const std::vector<ContentsNode>& Nodes() const { return nodes_; }
    const std::vector<int>& Roots() const { return roots_; }
    bool Empty() const { return nodes_.empty(); }
    // The first node (in tree order) that shows this topic (compared by TopicKey), or -1.
    int FindTopic(std::string_view topic) const;

private:
    std::vector<ContentsNode> nodes_;
    std::vector<int> roots_;
    std::unordered_map<std::string, int> byTopic_;
};

struct IndexTopic {
    std::string title;
    std::string topic;  // SitemapTopic
};

struct IndexEntry {
    std::string keyword;
    int depth = 0;  // 0 for a keyword, 1 for its sub-keywords, ...
    std::vector<IndexTopic> topics;
};

class KeywordIndex {
public:
    static KeywordIndex Parse(std::string_view page, std::string_view sitemapPath);

    const std::vector<IndexEntry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    // The entries, in order, whose keyword (or whose keyword's parent keyword, for a
    // sub-keyword) contains filter without regard to case; all of them for an empty filter.
    std::vector<int> Filter(std::string_view filter) const;

private:
    std::vector<IndexEntry> entries_;
    std::vector<std::string> folded_;  // each keyword lower-cased, for the filter
};

}  // namespace viewer
