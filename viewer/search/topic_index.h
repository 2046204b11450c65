// TopicIndex: the readable text and the title of every topic, read once, so that a search is a
// look through memory instead of a walk through the help file.
//
// Reading and turning a large help file's pages into text takes seconds (lcl.chm: 20,112 topics,
// 140 MB of pages); it is done once, on all cores, in the background from the moment the index is
// made (when the help file opens). A search waits for it, then finds the term in what was read,
// with the same rules as SearchTopics: hidden and unreadable topics are left out, a topic
// without a title is not listed, hits come in catalogue order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "viewer/search/topic_search.h"

namespace viewer {

class TopicIndex {
public:
    // Starts reading catalogue's topics of the help file on `threads` threads (at least one).
    TopicIndex(std::string helpFilePath, std::vector<std::string> catalogue, unsigned threads);
    // Stops the reading early when it still runs.
    ~TopicIndex();
    TopicIndex(const TopicIndex&) = delete;
    TopicIndex& operator=(const TopicIndex&) = delete;

    const std::string& HelpFilePath() const { return path_; }
    const std::vector<std::string>& Catalogue() const { return catalogue_; }
    // True once every topic has been read (or the file could not be opened).
    bool Ready() const { return ready_.load(std::memory_order_acquire); }
    void Wait() const;

    // As SearchTopics over the catalogue, after waiting for the reading: TooShort, OpenFailed
    // (the help file could not be opened), or Ok with the hits.
    [[nodiscard]] SearchResult Search(const std::string& term, std::vector<SearchHit>* hits) const;

private:
    // What search needs of one topic; listed false for topics a search never shows.
    struct Topic {
        bool listed = false;
        bool utf8 = false;
        std::string title;
        std::string text;  // PageText: code page 1252
    };
    void Read(std::size_t threadCount);

    std::string path_;
    std::vector<std::string> catalogue_;
    std::vector<Topic> topics_;
    bool openFailed_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ready_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::thread reader_;
};

}  // namespace viewer
