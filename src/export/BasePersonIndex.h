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
class BasePersonIndex {
public:
    // Reads the match keys. Throws DatabaseError when they cannot be read.
    explicit BasePersonIndex(Connection& db);

    // True when offer() can find the base persons: the table has a matchid column that compares
    // texts byte for byte, and there are keys to find.
    bool takesOfferedRows() const { return byBytes_ && hasColumn_ && missing_ > 0; }
    // One row of a pass over KLIndividual in rowid order that holds a text matchid; false once
    // every key has its person.
    bool offer(std::int64_t rowid, std::string_view matchId);

    // Finds the base persons with a pass of its own. Throws DatabaseError when the table cannot
    // be read.
    void findRows(Connection& db);

    std::optional<std::int64_t> rowidFor(std::string_view matchId) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    static constexpr std::int64_t NotFound = -1;

    void collectKeys(Connection& db);
    void findRowsByBytes(Connection& db);
    void findRowsBySql(Connection& db);

    std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> rowids_;
    std::size_t missing_ = 0; // keys without a person yet
    bool byBytes_ = true;
    bool hasColumn_ = false;
    std::string affinity_;
    std::string collation_;
};

} // namespace kinloom::exports
