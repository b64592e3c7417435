#include "db/QueryTuning.h"

#include "db/DatabaseError.h"

#include <algorithm>
#include <string>
#include <thread>

namespace kinloom {

namespace {
constexpr long long TempStoreInMemory = 2; // "PRAGMA temp_store = MEMORY"
}

QueryTuning::QueryTuning(Connection& db, QueryShape shape) : db_(db) {
    if (!db_.isOpen()) return;
    if (shape == QueryShape::BuiltIndexLookups)
        previousTempStore_ = change("temp_store", TempStoreInMemory);
    // LocalLookups, Scan and SortedScan go on to the small cache.
    if (shape == QueryShape::Lookups || shape == QueryShape::BuiltIndexLookups) return;
    // A negative cache_size counts kibibytes, so -2000 asks for about 2000 KiB whatever the page
    // size.
    previousCacheSize_ = change("cache_size", -ScanCacheKibibytes);
    if (shape == QueryShape::SortedScan) previousThreads_ = change("threads", sortHelperThreads());
}

QueryTuning::~QueryTuning() {
    restore("threads", previousThreads_);
    restore("cache_size", previousCacheSize_);
    restore("temp_store", previousTempStore_);
}

namespace {
std::optional<int> threadsOverride;
} // namespace

void QueryTuning::overrideSortHelperThreads(std::optional<int> threads) {
    threadsOverride = threads;
}

int QueryTuning::sortHelperThreads() {
    if (threadsOverride) return *threadsOverride;
    const unsigned cores = std::thread::hardware_concurrency();
    // For example, 8 cores give 4 and 2 cores give 2, while one core or an unknown count (0) gives
    // 0.
    return cores < 2 ? 0 : static_cast<int>(std::min(cores, 4u));
}

// Answers the value before the change, or nothing when the setting could not be read or set.
std::optional<long long> QueryTuning::change(const char* pragma, long long value) {
    try {
        long long previous = 0;
        {
            // The reading statement goes out of scope before the write below runs.
            Statement current = db_.prepare(std::string("PRAGMA ") + pragma);
            if (!current.step()) return std::nullopt;
            previous = current.int64(0);
        }
        db_.execute(std::string("PRAGMA ") + pragma + " = " + std::to_string(value));
        return previous;
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
}

void QueryTuning::restore(const char* pragma, const std::optional<long long>& previous) {
    if (!previous) return;
    try {
        // Failures are ignored, since this runs from the destructor, which must not throw.
        db_.execute(std::string("PRAGMA ") + pragma + " = " + std::to_string(*previous));
    } catch (const DatabaseError&) {
    }
}

} // namespace kinloom
