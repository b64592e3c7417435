#pragma once

#include "db/DatabaseError.h"
#include "db/Statement.h"
#include "export/PersonLine.h"
#include "export/PersonStore.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::exports {

// One statement with one parameter that finds a person, prepared once per export and re-used for
// every lookup. A lookup that fails throws DatabaseError: a tree walked on without that person
// would be written cut short as if it were whole.
class PersonLookup {
public:
    // Reads the first row (lowest rowid) of table that meets condition, which holds the one
    // parameter.
    PersonLookup(Connection& db, const std::string& table, const std::string& condition);

    // The condition that takes the first row meeting condition: the lowest rowid, where rowid
    // names the row ids; otherwise the first row that SQL's own query without an order returns.
    static std::string firstRowWhere(const std::string& condition,
                                     const std::optional<std::string>& rowid);

    // Fills line from the first row found for the key; false when no row was found. The line's
    // bytes are kept until release(). Throws DatabaseError when the lookup fails.
    bool find(std::string_view id, PersonLine& line);
    bool find(std::int64_t id, PersonLine& line);
    // Frees the lines found so far for re-use.
    void release() { recordsUsed_ = 0; }

    // Throws the error that kept the statement from being prepared, as the first lookup would.
    void throwIfUnprepared() { statement(); }
    bool prepared() const { return statement_.has_value(); }

private:
    Statement& statement(); // throws the error that kept it from being prepared
    bool fetch(PersonLine& line);

    std::optional<Statement> statement_;
    std::optional<DatabaseError> prepareError_;
    PersonColumns columns_;
    PersonRecord record_;
    // The records of the lines handed out since the last release; a deque, so that adding one
    // never moves the others.
    std::deque<std::string> records_;
    std::size_t recordsUsed_ = 0;
    // Most persons at the top of a tree have blank parent ids. The answer for the empty id
    // cannot change while the tree query keeps its read transaction open, so once it is known
    // that no person has that id, the lookup is not run again.
    bool emptyIdAbsent_ = false;
};

// Finds persons by personId: the row with the lowest rowid among those whose personId equals the
// id as SQL's "=" compares them. Where that comparison is byte for byte, the whole table is read
// into memory at the first lookup (inside the tree query's read transaction, so it holds what the
// lookups would find) and each lookup is a hash probe; otherwise each lookup runs the statement.
// A table whose row ids no statement can name (see rowidName) is left to SQL alone: each lookup
// takes the first row that SQL's own query without an order returns, the first in the table's
// own order. Every way throws DatabaseError when the table cannot be read, which stops the
// command.
class PersonsById {
public:
    // Throws MissingColumnError when the table lacks a column a person's line needs.
    PersonsById(Connection& db, std::string table);

    // An id to look up, with what memory lookups need of it. Making the first probe chooses the
    // way, reading the table where lookups answer from memory; there, the making of a probe asks
    // for the memory the lookup reads first, and approach() for the rest: lookups made a while
    // after their probes find their memory at hand.
    struct Probe {
        std::string_view id;
        std::uint32_t hash = 0;
    };
    Probe probe(std::string_view id);
    void approach(const Probe& probe) const;

    // The lines found are valid until the next startTree().
    bool find(std::string_view id, PersonLine& line);
    bool find(const Probe& probe, PersonLine& line);
    void startTree() { lookup_.release(); }

    // Before the first lookup: where lookups will answer from memory, reads the table now and
    // hands its matchids to matchIds on the way (see PersonStore::load), and answers true. False
    // where they will not, where the table was read already, or where reading it failed: nothing
    // is thrown here, the first lookup throws what it would have thrown.
    bool loadNow(const PersonStore::MatchIdReader& matchIds);

    // Whether the first lookup read the table into memory (rather than using the statement).
    bool holdsTableInMemory() const { return store_.has_value(); }

    // Told true as the persons start being read whole (the table into memory, or what a caller
    // reads of it in a Reading), and false once that is over.
    void whenReading(std::function<void(bool reading)> told) { reading_ = std::move(told); }
    // A stretch of reading the persons whole, told for as long as it lives; stretches inside it
    // are part of it.
    class Reading {
    public:
        explicit Reading(PersonsById& people);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        PersonsById& people_;
    };

private:
    // Reads the table where lookups answer from memory; a failure to read it is kept, for every
    // lookup to throw.
    void choose(const PersonStore::MatchIdReader& matchIds);
    void ready(); // chooses at the first lookup; throws a kept failure

    Connection& db_;
    std::string table_;
    std::optional<std::string> rowid_; // the name of the table's row ids, where it has one
    PersonLookup lookup_;
    std::optional<PersonStore> store_;
    bool chosen_ = false;
    std::exception_ptr loadError_; // thrown by every lookup once reading the table failed
    std::function<void(bool)> reading_;
    int readingDepth_ = 0;
};

// A person of a tree and its ahnentafel number.
struct TreePerson {
    std::int64_t number;
    PersonLine line;
};

// The ahnentafel walk: numbers the ancestors of a person upward, father and mother of person n
// being 2n and 2n + 1.
class AncestorWalk {
public:
    // Persons numbered up to this still have their parents looked up. A parent id that is blank
    // means "no parent" and is not looked up, even where some person has a blank id.
    static constexpr std::int64_t LastExpandedNumber = 25000;

    explicit AncestorWalk(PersonsById& people) : people_(people) {}

    // The tree of base (number 1), in the order of the numbers. A withheld parent is left out
    // with all of their ancestors, as is person 1's father when he has no parents of his own.
    // Valid until the next walk.
    const std::vector<TreePerson>& walk(const PersonLine& base);

private:
    PersonsById& people_;
    std::vector<TreePerson> tree_;
    std::vector<PersonsById::Probe> probes_; // the parents of a level, father then mother
};

} // namespace kinloom::exports
