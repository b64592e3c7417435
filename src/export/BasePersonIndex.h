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
// scan per tree. Built inside the tree query's read transaction, so it sees the same data as the
// walk.
class BasePersonIndex {
public:
    // Throws DatabaseError when the tables cannot be read.
    explicit BasePersonIndex(Connection& db);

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
    void findRowsBySql(Connection& db, const std::string& affinity, const std::string& collation);

    std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> rowids_;
};

} // namespace kinloom::exports
