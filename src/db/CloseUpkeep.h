#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kinloom {

class Connection;

// What a connection does for the database before it closes: the query planner's statistics for
// the tables its queries used, gathered on a bounded sample so that closing stays quick.
inline constexpr std::array<std::string_view, 2> CloseUpkeepStatements = {
    "PRAGMA analysis_limit=400", "PRAGMA optimize"};

// Runs the upkeep on a connection that can write (a read-only one keeps no statistics). Answers
// the engine's message when a statement fails, and runs no statement after it.
std::optional<std::string> runCloseUpkeep(Connection& db);

} // namespace kinloom
