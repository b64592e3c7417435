/*
 * Tests PageCacheMemory, an allocator that serves fixed-size pages from a caller's block and hands
 * other requests to a sqlite3_mem_methods heap. The fixture gives it a block of three 64-byte
 * slots and CountingHeap, so a test can tell slot pages (owns, slotsInUse) from heap allocations
 * (CountingHeap::allocations). The tests cover which sizes take a slot, reuse of a freed slot,
 * reallocation out of a slot, and two threads allocating at once.
 */
#include "db/PageCacheMemory.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace kinloom::testing {
namespace {

// A heap that counts what reaches it; sizes are kept in front of each allocation.
struct CountingHeap {
    static inline int allocations = 0;
    static void* take(int n) {
        ++allocations;
        // Allocates an 8-byte header ahead of the n bytes and stores n there, so size can read it
        // back at p[-1].
        auto* p = static_cast<long long*>(std::malloc(sizeof(long long) + n));
        *p = n;
        return p + 1;
    }
    static void give(void* p) {
        if (p) std::free(static_cast<long long*>(p) - 1);
    }
    static void* resize(void* p, int n) {
        auto* q = static_cast<long long*>(
            std::realloc(static_cast<long long*>(p) - 1, sizeof(long long) + n));
        *q = n;
        return q + 1;
    }
    static int size(void* p) { return static_cast<int>(static_cast<long long*>(p)[-1]); }
    static sqlite3_mem_methods methods() {
        // Fields in sqlite3_mem_methods order: malloc, free, realloc, size, roundup (returning n
        // unchanged), then init, shutdown and app data as null.
        return {take, give, resize, size, [](int n) { return n; }, nullptr, nullptr, nullptr};
    }
};

constexpr std::size_t Slot = 64;

class PageCacheMemoryTest : public ::testing::Test {
protected:
    // allocations is static and shared by every test, so each test starts it from zero.
    void SetUp() override { CountingHeap::allocations = 0; }
    alignas(8) char block[Slot * 3] = {};
    // Three 64-byte slots; with the fourth argument at 48, requests of 56 and 64 bytes take a slot
    // while 47 and 65 go to the heap.
    PageCacheMemory memory{block, Slot, 3, Slot - 16, CountingHeap::methods()};
};

TEST_F(PageCacheMemoryTest, PagesComeFromTheBlockUntilItIsFullOtherSizesFromTheHeap) {
    std::vector<void*> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(memory.allocate(Slot - 8));
    for (void* p : pages)
        EXPECT_TRUE(memory.owns(p));
    EXPECT_EQ(std::set<void*>(pages.begin(), pages.end()).size(), 3u);
    EXPECT_EQ(CountingHeap::allocations, 0);

    void* beyond = memory.allocate(Slot);     // the block is full
    void* small = memory.allocate(Slot - 17); // not a page
    void* large = memory.allocate(Slot + 1);
    for (void* p : {beyond, small, large}) {
        EXPECT_FALSE(memory.owns(p));
        memory.release(p);
    }
    EXPECT_EQ(CountingHeap::allocations, 3);
    // A slot reports its full 64 bytes although only 56 were asked for.
    EXPECT_EQ(memory.sizeOf(pages[0]), static_cast<int>(Slot));
    // Heap allocations do not count as slots in use.
    EXPECT_EQ(memory.slotsInUse(), 3u);

    // A freed slot serves the next page; nothing else moves.
    std::memset(pages[0], 'a', Slot);
    std::memset(pages[2], 'c', Slot);
    memory.release(pages[1]);
    void* again = memory.allocate(Slot);
    EXPECT_EQ(again, pages[1]);
    std::memset(again, 'b', Slot);
    EXPECT_EQ(static_cast<char*>(pages[0])[Slot - 1], 'a');
    EXPECT_EQ(static_cast<char*>(pages[2])[0], 'c');
    EXPECT_EQ(memory.peakSlotsInUse(), 3u);
    for (void* p : pages)
        memory.release(p);
    EXPECT_EQ(memory.slotsInUse(), 0u);
}

TEST_F(PageCacheMemoryTest, ReallocationKeepsTheContentAndGivesTheSlotBack) {
    char* page = static_cast<char*>(memory.allocate(Slot));
    std::memset(page, 'x', Slot);
    EXPECT_EQ(memory.reallocate(page, Slot - 10), page); // still fits its slot

    // 192 bytes exceed a slot, so the data moves to the heap and the slot is given back, as a
    // slotsInUse of 0 shows.
    char* grown = static_cast<char*>(memory.reallocate(page, 3 * Slot));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(memory.owns(grown));
    EXPECT_EQ(std::string(grown, Slot), std::string(Slot, 'x'));
    EXPECT_EQ(memory.slotsInUse(), 0u);
    memory.release(grown);
}

TEST_F(PageCacheMemoryTest, TwoThreadsNeverHoldTheSameSlot) {
    auto churn = [this](char mark) {
        for (int round = 0; round < 20000; ++round) {
            // Three slots cover both threads; had two threads been handed one slot, the other's
            // mark would overwrite this one before the check.
            char* p = static_cast<char*>(memory.allocate(Slot));
            std::memset(p, mark, Slot);
            std::this_thread::yield();
            if (p[0] != mark || p[Slot - 1] != mark) ADD_FAILURE() << "slot shared";
            memory.release(p);
        }
    };
    std::thread other(churn, 'o');
    churn('m');
    other.join();
    EXPECT_EQ(memory.slotsInUse(), 0u);
}

} // namespace
} // namespace kinloom::testing
