#pragma once

#include <cstddef>
#include <mutex>
#include <sqlite3.h>

namespace kinloom {

// Page-sized allocations for SQLite's page cache, served from one block of memory that is
// touched only as far as it is used; everything else goes to the heap allocator it was given.
// Thread-safe: SQLite's sorter allocates from helper threads too.
class PageCacheMemory {
public:
    // block: slots * slotSize bytes, 8-byte aligned, and not freed while this object serves.
    // Requests from smallestServed to slotSize bytes come from the block while it has room.
    PageCacheMemory(void* block, std::size_t slotSize, std::size_t slots,
                    std::size_t smallestServed, const sqlite3_mem_methods& heap);
    PageCacheMemory(const PageCacheMemory&) = delete;
    PageCacheMemory& operator=(const PageCacheMemory&) = delete;

    // The allocator interface SQLite calls (see sqlite3_mem_methods).
    void* allocate(int bytes);
    void release(void* p);
    void* reallocate(void* p, int bytes);
    int sizeOf(void* p) const;

    bool owns(const void* p) const { return p >= begin_ && p < end_; }
    std::size_t slotsInUse() const;
    // The most slots in use at once since the block was made.
    std::size_t peakSlotsInUse() const;

private:
    bool servesSize(int bytes) const;
    void* takeSlot();
    void returnSlot(void* p);

    const char* begin_;
    const char* end_;
    const std::size_t slot_;
    const std::size_t smallest_;
    sqlite3_mem_methods heap_;
    mutable std::mutex mutex_;
    char* untouched_;       // the first slot never handed out
    void* freed_ = nullptr; // a list linked through the first bytes of each freed slot
    std::size_t inUse_ = 0;
    std::size_t peak_ = 0;
};

// The programs' start-up choice of SQLite's memory, made once in main before anything opens a
// database (later calls answer the first call's result and change nothing). It turns off SQLite's
// allocation statistics and, where the build has the block (KINLOOM_PAGE_CACHE_BLOCK: Linux,
// without the sanitizers, whose checks need each page to be a heap allocation of its own),
// installs SQLite's allocator around one PageCacheMemory block sized for the page cache the
// schema step sets, backed by huge pages where the system offers them. Answers the installed
// block, or null when the build has none, SQLite had already started or the memory could not
// be reserved: then SQLite's own allocator serves everything, as it would anyway.
PageCacheMemory* reservePageCacheMemory();

} // namespace kinloom
