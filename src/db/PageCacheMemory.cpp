#include "db/PageCacheMemory.h"

#include <cstddef>
#include <mutex>
#include <sqlite3.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kinloom {

namespace {
// The schema step's "PRAGMA cache_size = 20000" at the page size it also sets; pages of another
// size, and pages beyond the reserve, come from the ordinary heap as before.
constexpr std::size_t CachedPages = 20000;
constexpr std::size_t PageSize = 4096;
} // namespace

void reservePageCacheMemory() {
#ifdef __linux__
    static std::once_flag once;
    std::call_once(once, [] {
        // An export streams each page through the cache once. Filled from the heap, every page
        // costs a fault of its own the first time it is touched, which on virtual machines cost
        // more than reading the page; one block of huge pages takes those faults 2 MiB at a time.
        // One thread uses SQLite here; counting every allocation under a global mutex is waste.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        int header = 0;
        if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return;
        const std::size_t slot =
            (PageSize + static_cast<std::size_t>(header) + 7) & ~std::size_t{7};
        const std::size_t bytes = slot * CachedPages;
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) return;
        ::madvise(memory, bytes, MADV_HUGEPAGE); // a hint; without it the block still serves
        // Refused once SQLite has started (for instance by another connection in a test): then
        // the block is not needed and goes back.
        if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, memory, static_cast<int>(slot),
                           static_cast<int>(CachedPages)) != SQLITE_OK)
            ::munmap(memory, bytes);
    });
#endif
}

} // namespace kinloom
