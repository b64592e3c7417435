#include "db/TablesRead.h"

#include "db/Connection.h"

#include <algorithm>
#include <sqlite3.h>

namespace kinloom {

namespace {
// SQLite asks the authorizer about every column a statement reads while it prepares it: the
// table is named whatever the query's shape (joins, aliases, "*", subqueries).
int noteRead(void* tables, int action, const char* table, const char*, const char*, const char*) {
    auto& names = *static_cast<std::vector<std::string>*>(tables);
    if (action == SQLITE_READ && table &&
        std::find(names.begin(), names.end(), table) == names.end())
        names.emplace_back(table);
    return SQLITE_OK;
}

struct AuthorizerReset {
    sqlite3* db;
    ~AuthorizerReset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
};
} // namespace

std::vector<std::string> tablesRead(Connection& db, std::string_view sql) {
    std::vector<std::string> tables;
    sqlite3_set_authorizer(db.handle(), noteRead, &tables);
    const AuthorizerReset reset{db.handle()};
    db.prepare(sql);
    return tables;
}

} // namespace kinloom
