#include "db/Connection.h"

#include "db/DatabaseError.h"

#include <sqlite3.h>

namespace kinloom {

void Connection::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

Connection::Connection(const QString& path) {
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    // Never SQLITE_OPEN_CREATE: a file that vanished must not come back as an empty database.
    const int rc = sqlite3_open_v2(file.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db_.reset();
        throw DatabaseError(rc, message);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
}

Statement Connection::prepare(std::string_view sql) {
    if (!db_) throw DatabaseError(SQLITE_MISUSE, "The database is not open");
    return Statement(db_.get(), sql);
}

void Connection::execute(std::string_view sql) {
    if (!db_) throw DatabaseError(SQLITE_MISUSE, "The database is not open");
    // A copy, because sqlite3_exec wants a terminated text.
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_.get());
        sqlite3_free(error);
        throw DatabaseError(rc, message);
    }
}

} // namespace kinloom
