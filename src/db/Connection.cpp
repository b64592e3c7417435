/*
 * Wraps one sqlite3 handle in a unique_ptr whose deleter calls sqlite3_close_v2, so close() and
 * destruction both close it. The constructor opens without creating and turns Unchanged into an
 * immutable file URI. Every other member checks the handle first; failures throw DatabaseError
 * with SQLITE_MISUSE or the engine's message. Schema lookups go through a prepared probe on
 * sqlite_master.
 */
#include "db/Connection.h"

#include "db/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace kinloom {

void Connection::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

Connection::Connection(const QString& path, Access access) {
    sqlite3* raw = nullptr;
    QByteArray file = path.toUtf8();
    // Never SQLITE_OPEN_CREATE: a file that vanished must not come back as an empty database.
    int mode = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // The absolute path becomes an encoded file URL, and "?immutable=1" is appended to it.
    if (access == Access::Unchanged) {
        // Only here is the name read as a URI, so that no other path is taken for one.
        file = QUrl::fromLocalFile(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()))
                   .toEncoded() +
               "?immutable=1";
        mode |= SQLITE_OPEN_URI;
    }
    const int rc = sqlite3_open_v2(file.constData(), &raw, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is kept even on failure, because SQLite may return one that holds the error
    // message; the reset below then closes it.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db_.reset();
        throw DatabaseError(rc, message);
    }
    // From here on, failures report extended result codes, so DatabaseError::code() carries the
    // detailed code.
    sqlite3_extended_result_codes(raw, 1);
    // A statement waits up to 5000 ms for another connection's lock before failing as busy.
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
}

bool Connection::isReadOnly() const {
    // A closed connection answers false here, and so does -1, which SQLite returns for an unknown
    // database name.
    return db_ && sqlite3_db_readonly(db_.get(), "main") == 1;
}

void Connection::interrupt() const noexcept {
    if (sqlite3* db = db_.get()) sqlite3_interrupt(db);
}

std::optional<ColumnDeclaration> Connection::columnDeclaration(const char* table,
                                                               const char* column) const {
    if (!db_) return std::nullopt;
    const char* type = nullptr;
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db_.get(), "main", table, column, &type, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    // A column declared without a type gives an empty type, and a missing collation falls back to
    // BINARY.
    return ColumnDeclaration{type ? type : "", collation ? collation : "BINARY"};
}

namespace {
bool schemaHolds(Connection& db, const char* type, const char* name) {
    Statement probe =
        db.prepare("select 1 from main.sqlite_master where type = ? and name = ? collate nocase");
    probe.bindText(1, type);
    probe.bindText(2, name);
    return probe.step();
}
} // namespace

bool Connection::tableExists(const char* name) {
    return schemaHolds(*this, "table", name);
}

bool Connection::indexExists(const char* name) {
    return schemaHolds(*this, "index", name);
}

Statement Connection::prepare(std::string_view sql) {
    if (!db_) throw DatabaseError(SQLITE_MISUSE, "The database is not open");
    return Statement(db_.get(), sql);
}

Statement Connection::prepare(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    // The view points into utf8, which lives until prepare returns.
    return prepare(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void Connection::execute(std::string_view sql) {
    if (!db_) throw DatabaseError(SQLITE_MISUSE, "The database is not open");
    // A copy, because sqlite3_exec wants a terminated text.
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is preferred and copied into the string before it is freed.
        const std::string message = error ? error : sqlite3_errmsg(db_.get());
        sqlite3_free(error);
        throw DatabaseError(rc, message);
    }
}

} // namespace kinloom
