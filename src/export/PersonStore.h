#pragma once

#include "export/Ancestor.h"
#include "export/PersonLine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {
class Connection;
class Statement;
} // namespace kinloom

namespace kinloom::exports {

class PersonRows;

// A person table held in memory for lookups by personId: for every personId stored as text, the
// PersonRecord of its row with the lowest rowid. It answers "personId = ?" for a bound text only
// where that comparison is byte for byte (a column of text or blob affinity with the BINARY
// collation, a UTF-8 database): there, no blob or NULL equals a text, and two texts are equal
// when their bytes are. A number never equals a text in a column of blob affinity; in one of
// text affinity (where numbers are stored only after an edit of its declaration) SQL compares it
// as its text, but only where no index answers the lookup, so such a table is left to SQL.
//
// Held per person (one per distinct id): the record (the id, the parents' ids and the person's
// CSV fields, each behind its length) in blocks of 2 MiB; and a 12-byte hash slot (part of the
// id's hash, where the record is), at most half of the slots in use.
class PersonStore {
public:
    PersonStore() = default;
    PersonStore(PersonStore&&) noexcept = default;
    PersonStore& operator=(PersonStore&&) noexcept = default;

    // Receives, in rowid order, the rowid and the matchid of each row whose matchid is stored as
    // text or as a number (storedAsText false; matchId is then the text SQLite renders for it),
    // while it answers true. Called on the thread that builds the store.
    using MatchIdReader =
        std::function<bool(std::int64_t rowid, std::string_view matchId, bool storedAsText)>;

    // Reads the table inside the caller's read transaction, so it holds what lookups would find:
    // one pass in rowid order, whose first row of each id is the one kept. While this thread
    // reads the rows, a second one builds the store from them. The pass also hands the matchids
    // to matchIds, when given, so that a caller who needs them reads the table once. rowid is
    // the name that reaches the table's row ids (see rowidName). With numbersEqualTexts (a
    // personId column of text affinity), a personId stored as a number ends the load: false,
    // and the store answers nothing. Throws DatabaseError when the table cannot be read.
    bool load(Connection& db, const std::string& table, const std::string& rowid,
              bool numbersEqualTexts, const MatchIdReader& matchIds = {});

    // The record of the person with that id (see PersonRecord), or nothing. Valid as long as the
    // store.
    static std::uint32_t hashOf(std::string_view id);
    const char* find(std::string_view id, std::uint32_t hash) const;
    // Ask for the memory a later find of that hash reads: first its slot, then, once the slot
    // has come, the record it points to.
    void prefetch(std::uint32_t hash) const;
    void prefetchRecord(std::uint32_t hash) const;

    // Builds every store on the reading thread (true), as where no second thread can be started,
    // or on a second thread where one can (false, the default); so both ways can be compared.
    static void buildOnReadingThread(bool yes);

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

    // What the building of the store keeps from one batch to the next.
    struct Builder {
        const MatchIdReader& matchIds;
        PersonRows& handed;
        struct Person {
            std::uint32_t hash;
            PersonFields fields;
            std::string_view id;
        };
        std::vector<Person> persons; // of the batch being built
    };

    // False when it stopped at a personId stored as a number (see load).
    bool read(Statement& rows, PersonRows& handed, Builder* builder, bool numbersEqualTexts);
    void build(const std::string& batch, Builder& builder);
    // Keeps the person unless an earlier row had the same id.
    void add(std::string_view id, std::uint32_t hash, const PersonFields& fields);
    void grow();
    const char* recordAt(const Slot& slot) const {
        return blocks_[slot.block - 1].data() + slot.offset;
    }
    Slot* slotTable() const { return reinterpret_cast<Slot*>(slots_.data()); }

    std::vector<Memory> blocks_;
    std::size_t blockUsed_ = 0;
    Memory slots_{0};
    std::size_t slotMask_ = 0;
    std::size_t persons_ = 0;
    PersonRecord record_; // the record being made
};

} // namespace kinloom::exports
