#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kinloom {

class Connection;

// The tables a statement reads, as the database names them, in the order SQLite meets them while
// it prepares the statement (which it does not run). Throws DatabaseError when the statement
// cannot be prepared on that database (a table it lacks, say).
std::vector<std::string> tablesRead(Connection& db, std::string_view sql);

} // namespace kinloom
