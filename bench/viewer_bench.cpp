// Help viewer figures on a large help file: catalogue, opening one topic, full-text search and
// the print-all document. Usage: qz_viewer_bench FILE.chm [TERM...]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/worker_threads.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/system_records.h"
#include "viewer/search/page_text.h"
#include "viewer/search/print_all.h"
#include "viewer/search/sitemap.h"
#include "viewer/search/topic_index.h"
#include "viewer/search/topic_search.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qz_viewer_bench FILE.chm [TERM...]\n");
        return 2;
    }
    const std::string chm = argv[1];
    // Terms come as UTF-8 from the shell; the search matches code page 1252.
    std::vector<std::string> terms;
    for (int i = 2; i < argc; ++i) terms.push_back(platform::Utf8ToCp1252(argv[i]));
    if (terms.empty()) terms = {"Funktion", "Zeichenkette", "nirgendwo"};

    auto t = std::chrono::steady_clock::now();
    std::vector<std::string> catalogue;
    if (viewer::FillCatalogue(chm, &catalogue) != viewer::CatalogueResult::Ok) {
        std::fprintf(stderr, "cannot list %s\n", chm.c_str());
        return 1;
    }
    std::printf("catalogue       %6zu topics  %7.3f s\n", catalogue.size(), Seconds(t));

    // Opening one topic as the browser does: open the file, read the page (middle of the file).
    t = std::chrono::steady_clock::now();
    {
        viewer::HelpFile file;
        std::string page;
        if (!file.Open(chm) || !file.ReadObject(catalogue[catalogue.size() / 2], &page)) return 1;
        std::printf("open one topic  %6zu bytes   %7.3f s\n", page.size(), Seconds(t));
    }

    // The side pane's contents tree and keyword index, read when the file opens.
    t = std::chrono::steady_clock::now();
    {
        viewer::HelpFile file;
        if (!file.Open(chm)) return 1;
        const viewer::SystemRecords files = viewer::ReadSystemRecords(file);
        std::string page;
        const std::size_t nodes = !files.contents.empty() && file.ReadObject(files.contents, &page)
                                      ? viewer::ContentsTree::Parse(page, files.contents).Nodes().size()
                                      : 0;
        std::printf("contents tree   %6zu entries %7.3f s\n", nodes, Seconds(t));
        t = std::chrono::steady_clock::now();
        const std::size_t keywords = !files.index.empty() && file.ReadObject(files.index, &page)
                                         ? viewer::KeywordIndex::Parse(page, files.index).Entries().size()
                                         : 0;
        std::printf("keyword index   %6zu entries %7.3f s\n", keywords, Seconds(t));
    }

    // The window's search: every topic's text read once in the background when the help file
    // opens; the first search waits for that (timed from the opening), further ones find the
    // term in memory.
    const unsigned threads = platform::WorkerThreads();
    t = std::chrono::steady_clock::now();
    viewer::TopicIndex index(chm, catalogue, threads);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        std::vector<viewer::SearchHit> hits;
        const auto start = i == 0 ? t : std::chrono::steady_clock::now();
        if (index.Search(terms[i], &hits) != viewer::SearchResult::Ok) return 1;
        std::printf("%s %-12s %5zu hits  %7.3f s\n", i == 0 ? "first search" : "search      ",
                    platform::Cp1252ToUtf8(terms[i]).c_str(), hits.size(), Seconds(start));
        if (i == 0) std::printf("  (topics read on %u threads)\n", threads);
    }
    // The same without the index: every search reads every topic again.
    {
        std::vector<viewer::SearchHit> hits;
        t = std::chrono::steady_clock::now();
        if (viewer::SearchTopics(chm, catalogue, terms[0], &hits) != viewer::SearchResult::Ok) return 1;
        std::printf("unindexed   %-12s %5zu hits  %7.3f s\n", platform::Cp1252ToUtf8(terms[0]).c_str(), hits.size(),
                    Seconds(t));
    }

    t = std::chrono::steady_clock::now();
    viewer::HelpFile file;
    if (!file.Open(chm)) return 1;
    viewer::PrintAllDocument doc(chm);
    std::string page;
    for (const std::string& entry : catalogue)
        if (file.ReadTopic(entry, &page) == viewer::TopicResult::Ok) doc.AddTopic(page);
    const std::string all = doc.Build();
    std::printf("print-all doc   %6.1f MiB    %7.3f s\n", static_cast<double>(all.size()) / 1048576.0, Seconds(t));
    return 0;
}
