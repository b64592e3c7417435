#pragma once

#include "export/Ancestor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::exports {

// A person table held in memory for lookups by personId: for every personId stored as text, the
// fields of its row with the lowest rowid. It answers "personId = ?" for a bound text only where
// that comparison is byte for byte (a column of text or blob affinity with the BINARY collation):
// there, no number, blob or NULL equals a text, and two texts are equal when their bytes are.
//
// Held per person (one per distinct id): a record of the id's bytes and the eight fields' bytes,
// each behind a one-byte length (two from 128 bytes on), in blocks of 2 MiB; and a 12-byte hash
// slot (part of the id's hash, where the record is), at most half of the slots in use.
class PersonStore {
public:
    PersonStore() = default;
    PersonStore(PersonStore&&) noexcept = default;
    PersonStore& operator=(PersonStore&&) noexcept = default;

    // Receives, in rowid order, the rowid and the matchid of each row whose matchid is stored as
    // text, while it answers true.
    using MatchIdReader = std::function<bool(std::int64_t rowid, std::string_view matchId)>;

    // Reads the table inside the caller's read transaction, so it holds what lookups would find.
    // The pass over the table also hands the matchids to matchIds, when given, so that a caller
    // who needs them reads the table once. Throws DatabaseError when the table or its personId
    // index cannot be read.
    void load(Connection& db, const std::string& table, const MatchIdReader& matchIds = {});

    // False when no person has that id.
    bool find(std::string_view id, PersonFields& fields) const;

    std::size_t persons() const { return persons_; }
    // The memory held for the records and the slots.
    std::size_t bytesHeld() const;

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t block; // the record's block + 1; 0 for a free slot
        std::uint32_t offset;
    };

    // Memory from the system in one piece, zeroed; large pieces ask for huge pages, so that
    // filling them costs few page faults.
    class Memory {
    public:
        explicit Memory(std::size_t size);
        Memory(Memory&& other) noexcept;
        Memory& operator=(Memory&& other) noexcept;
        ~Memory();
        char* data() const { return data_; }
        std::size_t size() const { return size_; }

    private:
        char* data_ = nullptr;
        std::size_t size_ = 0;
    };

    // The rowids of the rows to keep, as a bitmap over their range where they are dense enough,
    // else sorted.
    class WantedRows {
    public:
        explicit WantedRows(std::vector<std::int64_t> rowids);
        bool contains(std::int64_t rowid) const;
        std::size_t size() const { return count_; }

    private:
        std::vector<std::int64_t> sorted_;
        std::vector<std::uint64_t> bits_;
        std::int64_t first_ = 0;
        std::size_t count_ = 0;
    };

    std::vector<std::int64_t> firstRowids(Connection& db, const std::string& table) const;
    void readRows(Connection& db, const std::string& table, const WantedRows& wanted,
                  const MatchIdReader& matchIds);
    void add(const std::string_view (&values)[9]);
    // Slots are written a few records late, after their place in the table has been asked for
    // ahead: the table is far larger than the caches and the slots are spread at random.
    void placeSlot(const Slot& slot);
    void flushSlots();
    const Slot* slotTable() const { return reinterpret_cast<const Slot*>(slots_.data()); }

    std::vector<Memory> blocks_;
    std::size_t blockUsed_ = 0;
    Memory slots_{0};
    std::size_t slotMask_ = 0;
    std::size_t persons_ = 0;
    static constexpr std::size_t kPendingSlots = 8;
    Slot pending_[kPendingSlots] = {};
    std::size_t pendingCount_ = 0;
};

} // namespace kinloom::exports
