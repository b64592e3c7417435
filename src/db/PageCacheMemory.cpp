#include "db/PageCacheMemory.h"

#include "db/Schema.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if KINLOOM_PAGE_CACHE_BLOCK
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace kinloom {

PageCacheMemory::PageCacheMemory(void* block, std::size_t slotSize, std::size_t slots,
                                 std::size_t smallestServed, const sqlite3_mem_methods& heap)
    : begin_(static_cast<const char*>(block)), end_(begin_ + slotSize * slots), slot_(slotSize),
      smallest_(smallestServed), heap_(heap), untouched_(static_cast<char*>(block)) {}

bool PageCacheMemory::servesSize(int bytes) const {
    return bytes > 0 && static_cast<std::size_t>(bytes) >= smallest_ &&
           static_cast<std::size_t>(bytes) <= slot_;
}

void* PageCacheMemory::takeSlot() {
    const std::lock_guard lock(mutex_);
    void* p = nullptr;
    if (freed_) {
        p = freed_;
        std::memcpy(&freed_, p, sizeof(void*));
    } else if (untouched_ != end_) {
        p = untouched_;
        untouched_ += slot_;
    } else {
        return nullptr;
    }
    peak_ = std::max(peak_, ++inUse_);
    return p;
}

void PageCacheMemory::returnSlot(void* p) {
    const std::lock_guard lock(mutex_);
    std::memcpy(p, &freed_, sizeof(void*));
    freed_ = p;
    --inUse_;
}

void* PageCacheMemory::allocate(int bytes) {
    if (servesSize(bytes))
        if (void* p = takeSlot()) return p;
    return heap_.xMalloc(bytes);
}

void PageCacheMemory::release(void* p) {
    if (owns(p))
        returnSlot(p);
    else
        heap_.xFree(p);
}

void* PageCacheMemory::reallocate(void* p, int bytes) {
    if (!owns(p)) return heap_.xRealloc(p, bytes);
    if (static_cast<std::size_t>(bytes) <= slot_) return p;
    void* grown = heap_.xMalloc(bytes);
    if (!grown) return nullptr; // the caller keeps p, as after any failed realloc
    std::memcpy(grown, p, slot_);
    returnSlot(p);
    return grown;
}

int PageCacheMemory::sizeOf(void* p) const {
    return owns(p) ? static_cast<int>(slot_) : heap_.xSize(p);
}

std::size_t PageCacheMemory::slotsInUse() const {
    const std::lock_guard lock(mutex_);
    return inUse_;
}

std::size_t PageCacheMemory::peakSlotsInUse() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

#if KINLOOM_PAGE_CACHE_BLOCK
namespace {

// An export streams each page through the cache. Taken from the heap, every page costs a fault
// of its own the first time it is touched, which on virtual machines costs more than reading the
// page. From one block of huge pages those faults come 2 MiB at a time, and only as far as the
// block is used: a query that keeps a small cache touches little of it. SQLite's own reserve
// (SQLITE_CONFIG_PAGECACHE) links every slot into a free list when it starts, which would fault
// in, and zero, the whole block in every run.
PageCacheMemory* installed = nullptr;

void* allocate(int bytes) {
    return installed->allocate(bytes);
}
void release(void* p) {
    installed->release(p);
}
void* reallocate(void* p, int bytes) {
    return installed->reallocate(p, bytes);
}
int sizeOf(void* p) {
    return installed->sizeOf(p);
}

PageCacheMemory* installBlock() {
    // Under a limit of the address space (ulimit -v) the block, reserved whole however little of
    // it is used, would take room that the exports' own memory needs; the heap serves the pages.
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) return nullptr;
    // As many slots as the schema step's cache holds pages, each one page of the size that step
    // sets plus SQLite's header. A database made with another page size asks for other sizes,
    // which the heap serves; so do pages beyond the block (a second connection, say).
    const std::optional<long long> pageSize = schema::setting("page_size");
    const std::optional<long long> cachedPages = schema::setting("cache_size");
    if (!pageSize || !cachedPages || *pageSize <= 0 || *cachedPages <= 0) return nullptr;
    int header = 0;
    sqlite3_mem_methods heap{};
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_GETMALLOC, &heap) != SQLITE_OK)
        return nullptr;

    const auto page = static_cast<std::size_t>(*pageSize);
    const auto slots = static_cast<std::size_t>(*cachedPages);
    const std::size_t slot = (page + static_cast<std::size_t>(header) + 7) & ~std::size_t{7};
    const std::size_t bytes = slot * slots;
    // Reserved only: the kernel provides (and zeroes) the memory as slots are first handed out.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    ::madvise(block, bytes, MADV_HUGEPAGE); // a hint; without it the block still serves

    // Lives as long as the process: SQLite may free pages until its very end.
    // Only cache pages, a page and SQLite's header, come from the block; a plain page-sized
    // buffer (the sorter's, say) stays on the heap.
    static PageCacheMemory memory(block, slot, slots, page + 1, heap);
    installed = &memory;
    sqlite3_mem_methods methods = heap;
    methods.xMalloc = allocate;
    methods.xFree = release;
    methods.xRealloc = reallocate;
    methods.xSize = sizeOf;
    // Refused once SQLite has started; then SQLite keeps its heap allocator and the block stays
    // unused.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) {
        installed = nullptr;
        return nullptr;
    }
    return installed;
}

} // namespace
#endif

PageCacheMemory* reservePageCacheMemory() {
    static PageCacheMemory* const memory = [] {
        // Nothing reads SQLite's allocation statistics, and keeping them takes a global mutex
        // on every allocation, the sorter's helper threads included.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#if KINLOOM_PAGE_CACHE_BLOCK
        return installBlock();
#else
        return static_cast<PageCacheMemory*>(nullptr);
#endif
    }();
    return memory;
}

} // namespace kinloom
