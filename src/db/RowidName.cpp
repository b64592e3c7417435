#include "db/RowidName.h"

#include "db/Connection.h"
#include "db/DatabaseError.h"

#include <iterator>
#include <sqlite3.h>

namespace kinloom {

namespace {
// SQLite's own rule for names: ASCII letters in either case.
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string quotedName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}
} // namespace

std::optional<std::string> rowidName(Connection& db, std::string_view table) {
    constexpr std::string_view kNames[] = {"rowid", "_rowid_", "oid"};
    bool hidden[std::size(kNames)] = {};
    bool exists = false;
    std::string primaryKey; // the one column of the primary key, when declared INTEGER
    int keyColumns = 0;
    {
        // Hidden and generated columns hide the names too.
        Statement columns = db.prepare("select name, type, pk from pragma_table_xinfo(?)");
        columns.bindText(1, table);
        while (columns.step()) {
            exists = true;
            const std::string_view name = columns.bytes(0);
            for (std::size_t i = 0; i < std::size(kNames); ++i)
                if (sameName(name, kNames[i])) hidden[i] = true;
            if (columns.int64(2) > 0) {
                ++keyColumns;
                if (sameName(columns.bytes(1), "INTEGER")) primaryKey = std::string(name);
            }
        }
    }
    if (!exists) return std::string(kNames[0]);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (hidden[i]) continue;
        // A name no column takes still reaches nothing in a table without row ids.
        try {
            db.prepare("select " + std::string(kNames[i]) + " from " + quotedName(table));
        } catch (const DatabaseError& error) {
            if ((error.code() & 0xff) == SQLITE_ERROR) return std::nullopt;
            throw;
        }
        return std::string(kNames[i]);
    }
    // An INTEGER PRIMARY KEY is an alias of the row id unless SQLite made an index for it (a
    // table without row ids, or a key declared DESC).
    if (keyColumns == 1 && !primaryKey.empty()) {
        Statement keyIndex = db.prepare("select 1 from pragma_index_list(?) where origin = 'pk'");
        keyIndex.bindText(1, table);
        if (!keyIndex.step()) return quotedName(primaryKey);
    }
    return std::nullopt;
}

} // namespace kinloom
