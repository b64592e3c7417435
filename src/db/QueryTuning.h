#pragma once

#include "db/Connection.h"

#include <optional>

namespace kinloom {

// How a query reaches its rows, as far as the connection's settings matter.
enum class QueryShape {
    Lookups,           // random reads (joins, subqueries): the whole page cache helps
    BuiltIndexLookups, // Lookups through an index that SQLite builds for this query alone
    LocalLookups,      // reads that stay near the ones before (the persons of one family tree)
    Scan,              // one pass over one table: each page is read once
    SortedScan,        // one pass whose rows SQLite sorts before the first comes out
};

// Settings for one query, put back when it is done. Only this connection's settings change;
// nothing in the database does. Best effort: a setting the connection refuses stays as it is.
//
// - A scan, or lookups near each other, keep a small page cache. A large one only spreads the
//   reads over memory that must be provided first and is seldom read again.
// - SQLite's sorter takes its working memory from the page cache size. With the large cache the
//   schema step sets, it sorts one huge list in memory, which is slower than merging small runs.
//   Helper threads sort and merge those runs on other cores while the query reads on; they work
//   on the sorter's own data only, so one-thread use of the connection holds.
// - An index that SQLite builds for one query (EXPLAIN QUERY PLAN: "AUTOMATIC COVERING INDEX")
//   lives in a temporary file behind a cache of its own (about 2 MB), which neither "cache_size"
//   nor "temp.cache_size" changes. Once the index outgrows it, building and reading it move each
//   page through the file many times, and the time grows faster than the rows. Kept in memory
//   ("temp_store = MEMORY") it costs about as much memory as the columns it copies, and the
//   plan, so the order of the rows, stays as it is.
class QueryTuning {
public:
    QueryTuning(Connection& db, QueryShape shape);
    ~QueryTuning();
    QueryTuning(const QueryTuning&) = delete;
    QueryTuning& operator=(const QueryTuning&) = delete;

    static constexpr long long ScanCacheKibibytes = 2000;
    // The sorter's helper threads on this machine: none on one core, at most four.
    static int sortHelperThreads();
    // Sets the number of helper threads instead of the machine's choice (nothing: the machine's
    // again), so that results can be compared across thread counts on any machine.
    static void overrideSortHelperThreads(std::optional<int> threads);

private:
    std::optional<long long> change(const char* pragma, long long value);
    void restore(const char* pragma, const std::optional<long long>& previous);

    Connection& db_;
    std::optional<long long> previousCacheSize_; // as "PRAGMA cache_size" said it
    std::optional<long long> previousThreads_;
    std::optional<long long> previousTempStore_;
};

} // namespace kinloom
