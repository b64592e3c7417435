#pragma once

#include "db/Statement.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace kinloom {

// How a column was declared: its type as written (empty when none) and its collating sequence.
struct ColumnDeclaration {
    std::string type;
    std::string collation;
};

// One SQLite connection, closed when the object goes away. It never creates a file; it is used
// from one thread only (no connection mutex), except for interrupt().
class Connection {
public:
    static constexpr int BusyTimeoutMs = 5000;
    // Unchanged: read only, and also without the lock and the companion files ("-wal", "-shm")
    // that SQLite makes for a reader of a database in WAL mode: for a file that no other program
    // writes while it is open (SQLite's "immutable").
    enum class Access { ReadWrite, ReadOnly, Unchanged };

    Connection() = default;
    // Opens the file; throws DatabaseError when the engine refuses it. A file opened for reading
    // and writing that the system lets us only read is opened read-only (see isReadOnly()).
    explicit Connection(const QString& path, Access access = Access::ReadWrite);

    bool isOpen() const { return db_ != nullptr; }
    // True when nothing can be written through this connection (a read-only file or medium).
    bool isReadOnly() const;
    void close() { db_.reset(); }

    void execute(std::string_view sql);      // throws DatabaseError
    Statement prepare(std::string_view sql); // throws DatabaseError
    Statement prepare(const QString& sql);   // the same for a text, sent as UTF-8
    Statement prepare(const char* sql) { return prepare(std::string_view(sql)); }
    sqlite3* handle() const { return db_.get(); }

    // The declaration of a column of a table in the main database, or nothing when the table or
    // column does not exist.
    std::optional<ColumnDeclaration> columnDeclaration(const char* table, const char* column) const;

    // Whether the main database holds a table (or an index) of that name, in any letter case.
    bool tableExists(const char* name);
    bool indexExists(const char* name);

    // Makes the statement running now on this connection fail soon with SQLITE_INTERRUPT. Safe from
    // another thread or a signal handler while the connection stays open.
    void interrupt() const noexcept;

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

} // namespace kinloom
