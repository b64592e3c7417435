#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::exports {

// The base person of every FTDNA tree: for each match key of the trees, the rowid of the first
// KLIndividual row (lowest rowid) whose matchid equals that key as SQL's "=" compares them.
// KLIndividual has no index on matchid, so one pass over the table finds them all instead of a
// scan per tree: its own (findRows), or another reader's that hands it the rows (offer). Built
// inside the tree query's read transaction, so it sees the same data as the walk.
//
// Where a pass cannot tell SQL's answer for a key, SQL's own lookup answers for it: in a text
// column a number (stored so only after its declaration was edited) equals the text SQLite
// renders for it, but only where no index answers the lookup.
//
// The keys are read ahead of the trees. Where reading them fails (a damaged page of the tree
// table), the index keeps the keys read so far and says nothing of the others (knows()): the
// trees after them are walked as they come, until the tree query meets the same fault.
class BasePersonIndex {
public:
    // Reads the match keys; rowid is the name of KLIndividual's row ids (see rowidName).
    BasePersonIndex(Connection& db, std::string rowid);

    // True when offer() can find the base persons: the table has a matchid column that compares
    // texts byte for byte, and there are keys to find.
    bool takesOfferedRows() const { return byBytes_ && hasColumn_ && missing_ > 0; }
    // One row of a pass over KLIndividual in rowid order whose matchid is stored as a text, or as
    // a number (storedAsText false, matchId the text SQLite renders for it); false once every key
    // has its person or is left to SQL. settle() must follow the pass.
    bool offer(std::int64_t rowid, std::string_view matchId, bool storedAsText);

    // Finds the base persons with a pass of its own, settled. Throws DatabaseError when the
    // table cannot be read.
    void findRows(Connection& db);
    // Looks up with SQL's own statement the keys that the pass left to it. Throws DatabaseError
    // when a lookup fails.
    void settle(Connection& db);

    // Whether the key was read ahead: false only for the keys that come after a failed read.
    bool knows(std::string_view matchId) const {
        return keysWhole_ || rowids_.find(matchId) != rowids_.end();
    }
    // The base person of a key it knows; nothing where no row matches.
    std::optional<std::int64_t> rowidFor(std::string_view matchId) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Every rowid is a possible one, so where a key stands is kept beside it.
    struct Person {
        enum class State { Missing, Found, LeftToSql } state = State::Missing;
        std::int64_t rowid = 0;
    };

    void collectKeys(Connection& db);
    void findRowsByBytes(Connection& db);
    void findRowsBySql(Connection& db);
    bool holdsNumbers(Connection& db) const;

    std::unordered_map<std::string, Person, Hash, std::equal_to<>> rowids_;
    std::size_t missing_ = 0;   // keys without a person yet
    std::size_t leftToSql_ = 0; // keys that settle() looks up
    bool byBytes_ = true;
    bool numbersEqualTexts_ = false; // a text column: SQL compares a stored number as its text
    bool hasColumn_ = false;
    bool keysWhole_ = true; // every key of the trees was read ahead
    std::string affinity_;
    std::string collation_;
    std::string rowid_; // the name of KLIndividual's row ids
};

} // namespace kinloom::exports
