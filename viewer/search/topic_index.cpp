// TopicIndex: the topics read on worker threads, each with a help-file handle of its own.
#include "viewer/search/topic_index.h"

#include <algorithm>

#include "viewer/chm/help_file.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"

namespace viewer {
namespace {

// Topics a worker takes at a time: neighbours in the catalogue mostly share compressed blocks,
// which the worker's handle then decompresses once.
constexpr std::size_t kTopicsPerTake = 32;

}  // namespace

TopicIndex::TopicIndex(std::string helpFilePath, std::vector<std::string> catalogue, unsigned threads)
    : path_(std::move(helpFilePath)), catalogue_(std::move(catalogue)), topics_(catalogue_.size()) {
    const std::size_t count = std::max(1u, threads);
    // Started last, once path_, catalogue_ and topics_ are set up, because Read uses them from the
    // new thread at once.
    reader_ = std::thread([this, count] { Read(count); });
}

TopicIndex::~TopicIndex() {
    // Workers look at stop_ only between takes, so the join can last until each has finished the
    // up to 32 topics in hand.
    stop_.store(true);
    if (reader_.joinable()) reader_.join();
}

void TopicIndex::Read(std::size_t threadCount) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> opened{false};
    auto work = [&] {
        HelpFile file;
        if (!file.Open(path_)) return;
        opened.store(true);
        std::string page;
        for (;;) {
            // Each fetch_add hands out a separate range, and topics_ keeps its size, so workers
            // fill their own slots without a lock.
            const std::size_t from = next.fetch_add(kTopicsPerTake);
            if (from >= catalogue_.size() || stop_.load(std::memory_order_relaxed)) return;
            const std::size_t to = std::min(from + kTopicsPerTake, catalogue_.size());
            for (std::size_t i = from; i < to; ++i) {
                if (file.ReadTopic(catalogue_[i], &page) != TopicResult::Ok || page.empty()) continue;
                Topic& t = topics_[i];
                t.title = PageTitle(page);
                if (t.title.empty()) continue;  // never listed, so never searched
                t.text = PageText(page);
                t.utf8 = PageIsUtf8(page);
                t.listed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    // This thread works too, hence the start at 1, and there are no more workers than takes: 70
    // topics give 70 / 32 + 1 = 3, so at most two helpers.
    for (std::size_t i = 1; i < threadCount && i < catalogue_.size() / kTopicsPerTake + 1; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers) h.join();
    {
        // Setting ready_ under the mutex keeps a waiter from missing the notification between its
        // check and its sleep. openFailed_ is written first, so whoever sees ready_ may read it
        // and topics_ without locking. It is true only if no worker could open the file.
        std::lock_guard<std::mutex> lock(mutex_);
        openFailed_ = !opened.load();
        ready_.store(true, std::memory_order_release);
    }
    done_.notify_all();
}

void TopicIndex::Wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return Ready(); });
}

SearchResult TopicIndex::Search(const std::string& term, std::vector<SearchHit>* hits) const {
    // Checked before Wait, so a short term is refused at once; hits stays untouched here and on
    // OpenFailed.
    if (term.size() < kMinSearchTermBytes) return SearchResult::TooShort;
    Wait();
    if (openFailed_) return SearchResult::OpenFailed;
    hits->clear();
    for (std::size_t i = 0; i < topics_.size(); ++i) {
        const Topic& t = topics_[i];
        if (t.listed && FindNoCase(t.text, term) >= 0) hits->push_back({i, t.title, t.utf8});
    }
    return SearchResult::Ok;
}

}  // namespace viewer
