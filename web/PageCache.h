// Answers of the register's pages, kept while the register has not changed, so that
// the fifty people who open the same table at the end of a shift cost one reading of
// the register, not fifty. An answer is kept under who asked (the role: the database
// decides what each person sees), what was asked (the whole address) and the day (the
// plots mark today); it is given again only while the register's change stamp is the
// one it was made under, so no answer is older than the register. Bounded in bytes;
// the least recently used go first. One per reading thread: an SQLite connection's
// stamp is its own, and a thread needs no lock for it.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include <QString>

#include "WebServer.h"

// What the register's reading made of a request: for a page, the content alone (the
// frame around it holds the session's logout form and is made for each request).
struct TRenderedAnswer {
    TWebResponse Response;
    std::optional<QString> PageTitle;  // set: Response.Body is a page's content
};

class TPageCache {
public:
    explicit TPageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    // The answer kept under key and made under stamp, or null.
    const TRenderedAnswer* Find(const std::string& key, const QString& stamp);
    void Store(const std::string& key, const QString& stamp, const TRenderedAnswer& answer);
    void Clear();
    std::size_t Bytes() const { return bytes_; }

private:
    struct TEntry {
        std::string Key;
        QString Stamp;
        TRenderedAnswer Answer;
        std::size_t Size = 0;
    };
    void Drop(std::list<TEntry>::iterator entry);
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<TEntry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<TEntry>::iterator> index_;
};
