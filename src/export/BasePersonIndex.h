#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kinloom {
class App;
}

namespace kinloom::exports {

// The base person of every FTDNA tree: for each match key of the trees, the rowid of the first
// KLIndividual row (lowest rowid) whose matchid is that text. KLIndividual has no index on
// matchid, so one pass over the table finds them all instead of a scan per tree. Built inside
// the tree query's read transaction, so it sees the same data as the walk.
class BasePersonIndex {
public:
    // A failing query is reported as any query's failure is; keys not found by then have no row.
    explicit BasePersonIndex(App& app);

    std::optional<std::int64_t> rowidFor(std::string_view matchId) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    static constexpr std::int64_t NotFound = -1;

    void collectKeys(App& app);
    void findRows(App& app);

    std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> rowids_;
};

} // namespace kinloom::exports
