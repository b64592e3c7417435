#pragma once

#include "db/Connection.h"

#include <optional>

namespace kinloom {

// Lets one sorting query work with a small in-memory budget, then puts the connection's page
// cache size back. SQLite's sorter takes its working memory from the cache size: with the large
// cache the schema step sets, it sorts one huge list in memory, which is slower than merging
// cache-sized runs. Only this connection's setting changes; nothing in the database does.
// Best effort: a connection that refuses the setting is simply left as it is.
class SortMemoryLimit {
public:
    SortMemoryLimit(Connection& db, bool active, int kibibytes = 2000);
    ~SortMemoryLimit();
    SortMemoryLimit(const SortMemoryLimit&) = delete;
    SortMemoryLimit& operator=(const SortMemoryLimit&) = delete;

private:
    Connection& db_;
    std::optional<long long> previous_; // the cache size to restore, as PRAGMA cache_size says it
};

} // namespace kinloom
