// Sitemap pages: one pass over the tags, collecting each sitemap object with its list depth.
#include "viewer/search/sitemap.h"

#include "platform/encoding.h"
#include "platform/text.h"
#include "viewer/search/page_text.h"

namespace viewer {
namespace {

// Serves both for the attributes of a tag and for the name and value pairs of a sitemap object.
struct Param {
    std::string name;  // lower case
    std::string value;
};

// One <OBJECT type="text/sitemap"> and how many lists were open around it (1 for the top).
struct SitemapItem {
    // 0 when the object stands outside every list; ContentsTree::Parse and KeywordIndex::Parse
    // treat that like the top list.
    int level = 0;
    std::vector<Param> params;
};

// Reads the tag starting at in[at] == '<': its name and attributes; returns the index past it.
std::size_t ReadTag(std::string_view in, std::size_t at, std::string* name, std::vector<Param>* attributes) {
    // The name comes back in lower case with the slash of an end tag kept ("/ul"), which is how
    // ReadItems tells the two apart. A declaration such as "<!DOCTYPE" gives an empty name.
    const std::size_t n = in.size();
    std::size_t i = at + 1;
    const std::size_t nameStart = i;
    if (i < n && in[i] == '/') ++i;
    while (i < n && (platform::IsAsciiAlnum(in[i]) || in[i] == '-')) ++i;
    *name = platform::AsciiLower(std::string(in.substr(nameStart, i - nameStart)));
    attributes->clear();
    while (i < n && in[i] != '>') {
        // Blanks, slashes and stray signs between attributes are stepped over, so each turn moves
        // forward.
        if (!platform::IsAsciiAlnum(in[i])) {
            ++i;
            continue;
        }
        const std::size_t attrStart = i;
        while (i < n && (platform::IsAsciiAlnum(in[i]) || in[i] == '-' || in[i] == ':')) ++i;
        Param a{platform::AsciiLower(std::string(in.substr(attrStart, i - attrStart))), {}};
        while (i < n && in[i] == ' ') ++i;
        if (i < n && in[i] == '=') {
            ++i;
            while (i < n && in[i] == ' ') ++i;
            if (i < n && (in[i] == '"' || in[i] == '\'')) {
                const char quote = in[i++];
                const std::size_t end = in.find(quote, i);
                const std::size_t stop = end == std::string_view::npos ? n : end;
                // A quoted value may hold ">" and line breaks. Entities are decoded after the
                // closing quote is found, so "&quot;" does not end the value. Without a closing
                // quote the value takes the rest of the page.
                a.value = DecodeEntitiesUtf8(in.substr(i, stop - i));
                i = stop == n ? n : stop + 1;
            } else {
                const std::size_t valueStart = i;
                while (i < n && in[i] != '>' && in[i] != ' ' && in[i] != '\t' && in[i] != '\r' && in[i] != '\n') ++i;
                a.value = DecodeEntitiesUtf8(in.substr(valueStart, i - valueStart));
            }
        }
        attributes->push_back(std::move(a));
    }
    return i < n ? i + 1 : n;
}

// The name has to be given in lower case. The pointer leads into the vector and holds only until
// ReadTag fills it again; null means the attribute is absent, which differs from an empty value.
const std::string* Attribute(const std::vector<Param>& attributes, const char* name) {
    for (const Param& a : attributes)
        if (a.name == name) return &a.value;
    return nullptr;
}

// Follows the page tag by tag and keeps the current list depth. An object is stored at its end tag
// only; one still open when the next begins is replaced by it.
std::vector<SitemapItem> ReadItems(std::string_view page) {
    const std::string text = PageIsUtf8(page) ? std::string(page) : platform::Cp1252ToUtf8(std::string(page));
    const std::string_view in = text;
    std::vector<SitemapItem> items;
    int level = 0;
    bool inObject = false;
    SitemapItem current;
    std::string name;
    std::vector<Param> attributes;
    for (std::size_t i = in.find('<'); i != std::string_view::npos; i = in.find('<', i)) {
        if (in.compare(i, 4, "<!--") == 0) {
            const std::size_t end = in.find("-->", i + 4);
            // A comment without an end stops the reading, and the items found so far are kept.
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        i = ReadTag(in, i, &name, &attributes);
        if (name == "ul") {
            ++level;
        } else if (name == "/ul") {
            // Surplus end tags cannot take the depth below 0, so later lists still count from the
            // top.
            if (level > 0) --level;
        } else if (name == "object") {
            const std::string* type = Attribute(attributes, "type");
            inObject = type && platform::EqualsIgnoringAsciiCase(*type, "text/sitemap");
            // Starts afresh with the depth at the opening tag. This also renews the value that was
            // moved into the list by the object before.
            current = SitemapItem{level, {}};
        } else if (name == "param" && inObject) {
            const std::string* key = Attribute(attributes, "name");
            const std::string* value = Attribute(attributes, "value");
            // A param counts only with both a name and a value. Its name is lower-cased for the
            // lookups in First and the two parsers.
            if (key && value) current.params.push_back({platform::AsciiLower(*key), *value});
        } else if (name == "/object" && inObject) {
            inObject = false;
            items.push_back(std::move(current));
        }
    }
    return items;
}

const std::string* First(const SitemapItem& item, const char* name) {
    for (const Param& p : item.params)
        if (p.name == name) return &p.value;
    return nullptr;
}

// The folder of a sitemap object ("/a/x.hhc" gives "/a/").
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? "/" : std::string(path.substr(0, slash + 1));
}

}  // namespace

// Gives a rooted path inside the help file, or an outside address unchanged, or nothing for a
// blank value. With the folder "/a/", "../b.htm" becomes "/a/../b.htm" and then "/b.htm".
std::string SitemapTopic(std::string_view local, std::string_view sitemapFolder) {
    // Blanks around the value are no part of it.
    const std::size_t first = local.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    local = local.substr(first, local.find_last_not_of(" \t\r\n") - first + 1);
    // "ms-its:x.chm::/a.htm", "mk:@MSITStore:x.chm::/a.htm": the object after "::".
    const std::size_t pair = local.find("::");
    if (pair != std::string_view::npos) {
        std::string object(local.substr(pair + 2));
        // "x.chm::a.htm" gives "/a.htm", and nothing after "::" gives "/".
        return object.empty() || object.front() != '/' ? "/" + object : object;
    }
    // Another scheme ("http:", "mailto:") before any folder: an address outside the file.
    const std::size_t colon = local.find(':');
    // A colon after a slash belongs to a file name, so "a/b:c.htm" is still a path.
    if (colon != std::string_view::npos && local.substr(0, colon).find('/') == std::string_view::npos) return std::string(local);
    std::string path = local.front() == '/' ? std::string(local) : std::string(sitemapFolder) + std::string(local);
    // "a/./b" and "a/../b" as a browser resolves them.
    std::vector<std::string> parts;
    // Starts past the leading slash, so the path has to be rooted; FolderOf gives "/" when there
    // is no folder.
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::string part = path.substr(at, (slash == std::string::npos ? path.size() : slash) - at);
        if (part == "..") {
            // At the root there is nothing left to go up from, so a surplus ".." is ignored.
            if (!parts.empty()) parts.pop_back();
        } else if (part != "." && !(part.empty() && slash != std::string::npos)) {
            // An empty part is dropped in the middle ("/a//b" gives "/a/b") but kept at the end,
            // so "/a/" keeps its slash.
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Filling the topic map and searching it both use this key, so "/a.htm#part" finds the node of
// "/a.htm".
std::string TopicKey(std::string_view topic) {
    const std::size_t hash = topic.find('#');
    return platform::FoldPathCase(std::string(topic.substr(0, hash)));
}

ContentsTree ContentsTree::Parse(std::string_view page, std::string_view sitemapPath) {
    ContentsTree tree;
    const std::string folder = FolderOf(sitemapPath);
    // lastAt[k]: the last node made at list level k + 1, the parent of the next one deeper.
    std::vector<int> lastAt;
    for (const SitemapItem& item : ReadItems(page)) {
        const std::string* title = First(item, "name");
        if (!title) continue;
        const std::string* local = First(item, "local");
        ContentsNode node;
        node.title = *title;
        node.topic = local ? SitemapTopic(*local, folder) : std::string();
        // The list level of the item (1 for the top list); a level skipped by a list opened
        // twice hangs from the node above all the same.
        const std::size_t level = static_cast<std::size_t>(item.level > 0 ? item.level : 1);
        int parent = -1;
        // After items at levels 1 and 2, one at level 4 finds no entry for level 3 and hangs from
        // the level 2 node. With no node before it, it becomes a root.
        if (level >= 2 && !lastAt.empty()) parent = level - 2 < lastAt.size() ? lastAt[level - 2] : lastAt.back();
        node.parent = parent;
        // The index is the place the node takes when it is pushed below, so nothing may be added
        // to the nodes in between.
        const int index = static_cast<int>(tree.nodes_.size());
        if (parent >= 0) tree.nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
        else tree.roots_.push_back(index);
        // The first node of a topic stays in the map when the contents list it again.
        if (!node.topic.empty()) tree.byTopic_.emplace(TopicKey(node.topic), index);
        tree.nodes_.push_back(std::move(node));
        // Cuts off the deeper levels of the branch just left, or fills skipped levels with the
        // parent, so a later item at the same depth becomes a sibling.
        lastAt.resize(level - 1, parent);
        lastAt.push_back(index);
    }
    return tree;
}

int ContentsTree::FindTopic(std::string_view topic) const {
    const auto it = byTopic_.find(TopicKey(topic));
    return it == byTopic_.end() ? -1 : it->second;
}

// The order of the params carries the meaning. Name "Print", Name "Setup", Local "p.htm", Local
// "q.htm" give the keyword "Print" with the topics "Setup" and "Print", because a title serves
// only the next Local.
KeywordIndex KeywordIndex::Parse(std::string_view page, std::string_view sitemapPath) {
    KeywordIndex index;
    const std::string folder = FolderOf(sitemapPath);
    for (const SitemapItem& item : ReadItems(page)) {
        IndexEntry entry;
        bool haveKeyword = false;
        std::string title;  // the Name before the next Local, after the keyword's own
        for (const Param& p : item.params) {
            if (p.name == "name") {
                if (!haveKeyword) entry.keyword = p.value, haveKeyword = true;
                else title = p.value;
            } else if (p.name == "local") {
                const std::string topic = SitemapTopic(p.value, folder);
                if (!topic.empty()) entry.topics.push_back({title.empty() ? entry.keyword : title, topic});
                title.clear();
            }
        }
        if (!haveKeyword) continue;
        entry.depth = item.level > 1 ? item.level - 1 : 0;
        // Pushed together with the entry, so both lists share their indexes, on which Filter
        // relies.
        index.folded_.push_back(platform::Latin1Lower(entry.keyword));
        index.entries_.push_back(std::move(entry));
    }
    return index;
}

// Returns indexes in page order; an empty filter shows every entry.
std::vector<int> KeywordIndex::Filter(std::string_view filter) const {
    const std::string folded = platform::Latin1Lower(std::string(filter));
    std::vector<int> shown;
    bool parentShown = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const bool match = folded.empty() || folded_[i].find(folded) != std::string::npos;
        // Only a top entry changes this flag, so a match there shows all entries below it up to
        // the next top entry. A deeper entry that matches is shown even when its top entry is not.
        if (entries_[i].depth == 0) parentShown = match;
        if (match || (entries_[i].depth > 0 && parentShown)) shown.push_back(static_cast<int>(i));
    }
    return shown;
}

}  // namespace viewer
