#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::exports {

// The fields of a person row that a tree line and the walk read, as SQLite renders them as text.
struct PersonFields {
    std::string_view given;
    std::string_view surname;
    std::string_view birthdate;
    std::string_view deathdate;
    std::string_view birthplace;
    std::string_view deathplace;
    std::string_view fatherId;
    std::string_view motherId;
};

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

    // Reads the table inside the caller's read transaction, so it holds what lookups would find.
    // Throws DatabaseError when the table or its personId index cannot be read.
    void load(Connection& db, const std::string& table);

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

    std::vector<std::int64_t> firstRowids(Connection& db, const std::string& table) const;
    void readRows(Connection& db, const std::string& table, const std::vector<std::int64_t>& wanted);
    void add(const std::string_view (&values)[9]);
    const Slot* slotTable() const { return reinterpret_cast<const Slot*>(slots_.data()); }

    std::vector<Memory> blocks_;
    std::size_t blockUsed_ = 0;
    Memory slots_{0};
    std::size_t slotMask_ = 0;
    std::size_t persons_ = 0;
};

} // namespace kinloom::exports
