#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kinloom {

class Connection;

// The name that reaches a table's own row ids in a statement. "rowid" is the usual one, but a
// column of that name hides it, and a statement using it would read the column instead. SQLite's
// other names for the row id (_rowid_, oid), and a column that is an alias of it (declared
// INTEGER PRIMARY KEY), reach the same ids. A table that does not exist gets "rowid", so the
// statement reports what is missing. Nothing where no statement can name the row ids: a table
// declared WITHOUT ROWID has none, and a table whose columns hide all three names without an
// alias keeps them out of reach (its plain scan still returns its rows in their order). Throws
// DatabaseError when the table's columns cannot be read.
std::optional<std::string> rowidName(Connection& db, std::string_view table);

} // namespace kinloom
