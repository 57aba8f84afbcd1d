/*
 * Keeps answers in a list ordered by last use and indexed by key. Find moves a hit to the front,
 * Store evicts from the back until a new entry fits, and Drop keeps bytes_, the index and the list
 * in step.
 */
#include "PageCache.h"

const TRenderedAnswer* TPageCache::Find(const std::string& key, const QString& stamp) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    if (found->second->Stamp != stamp) {
        Drop(found->second);
        return nullptr;
    }
    // splice moves the node without copying it, so the iterator held in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return &entries_.front().Answer;
}

void TPageCache::Store(const std::string& key, const QString& stamp, const TRenderedAnswer& answer) {
    if (const auto found = index_.find(key); found != index_.end()) Drop(found->second);
    std::size_t size = key.size() + answer.Response.Body.size() + 256;
    for (const auto& [name, value] : answer.Response.Headers) size += name.size() + value.size();
    // With a 16 MiB budget, an answer estimated above 4 MiB is not kept at all.
    if (size > budget_ / 4) return;  // one page may not push out everything else
    while (bytes_ + size > budget_ && !entries_.empty()) Drop(std::prev(entries_.end()));
    entries_.push_front({key, stamp, answer, size});
    index_[key] = entries_.begin();
    bytes_ += size;
}

void TPageCache::Clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void TPageCache::Drop(std::list<TEntry>::iterator entry) {
    bytes_ -= entry->Size;
    index_.erase(entry->Key);
    entries_.erase(entry);
}
