/*
 * Wraps one prepared sqlite3_stmt, finalized by the unique_ptr's deleter, and turns every failing
 * SQLite return code into a DatabaseError with the connection's message. A statement is prepared
 * once, then bound, stepped row by row and read column by column; reset() rewinds it and clears
 * its bindings for reuse.
 */
#include "db/Statement.h"

#include "db/DatabaseError.h"

#include <charconv>
#include <sqlite3.h>

namespace kinloom {

namespace {
[[noreturn]] void throwError(sqlite3* db, int code) {
    // Without a connection handle, the generic text for the code replaces the connection's
    // message.
    throw DatabaseError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}
} // namespace

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // Taken into stmt_ before any throw, so a handle that prepare returned along with an error is
    // still finalized when the constructor exits by exception.
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throwError(db, rc);
    // Text holding only white space or comments prepares with OK and a null handle; rejecting it
    // here means every other method has a statement to work on.
    if (!raw) throw DatabaseError(SQLITE_MISUSE, "The statement is empty");
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, such as a busy database or a violated constraint, becomes a DatabaseError.
    throwError(db_, rc);
}

void Statement::reset() {
    sqlite3_reset(stmt_.get());
    // Clearing the bindings sets every parameter back to NULL, which is what ends SQLite's use of
    // the buffers passed to bindTextUntilReset.
    sqlite3_clear_bindings(stmt_.get());
}

void Statement::bindBlob(int index, std::string_view bytes) {
    // SQLITE_TRANSIENT makes SQLite take its own copy before the call returns.
    const int rc = sqlite3_bind_blob(stmt_.get(), index, bytes.data(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throwError(db_, rc);
}

void Statement::bindText(int index, std::string_view utf8) {
    const int rc = sqlite3_bind_text(stmt_.get(), index, utf8.data(), static_cast<int>(utf8.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throwError(db_, rc);
}

void Statement::bindTextUntilReset(int index, std::string_view utf8) {
    // SQLITE_STATIC tells SQLite to keep the caller's pointer instead of copying.
    const int rc = sqlite3_bind_text(stmt_.get(), index, utf8.data(), static_cast<int>(utf8.size()),
                                     SQLITE_STATIC);
    if (rc != SQLITE_OK) throwError(db_, rc);
}

void Statement::bindInt64(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_.get(), index, value);
    if (rc != SQLITE_OK) throwError(db_, rc);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_.get());
}

std::string_view Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    return name ? std::string_view(name) : std::string_view();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::string_view Statement::bytes(int column) const {
    sqlite3_stmt* const stmt = stmt_.get();
    // A BLOB is read as it stands: once read as text, SQLite reports its type as TEXT, and a later
    // boolean read of the same column would follow the text rule instead of the BLOB rule.
    const void* const raw = sqlite3_column_type(stmt, column) == SQLITE_BLOB
                                ? sqlite3_column_blob(stmt, column)
                                : static_cast<const void*>(sqlite3_column_text(stmt, column));
    const auto* data = static_cast<const char*>(raw);
    if (!data) return {};
    // The length is asked for after the pointer, because sqlite3_column_bytes measures the form
    // produced by the last conversion.
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

std::string_view Statement::bytesReadOnce(int column) const {
    sqlite3_stmt* const stmt = stmt_.get();
    // In a UTF-8 database, the text of a BLOB is its bytes as they stand.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!data) return {};
    // Same order as in bytes(): pointer first, then length.
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

bool Statement::isText(int column) const {
    return sqlite3_column_type(stmt_.get(), column) == SQLITE_TEXT;
}

bool Statement::isNumber(int column) const {
    const int type = sqlite3_column_type(stmt_.get(), column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString Statement::text(int column) const {
    // A BLOB's bytes go through the same UTF-8 decoding as a text's.
    const std::string_view raw = bytes(column);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

std::int64_t Statement::int64(int column) const {
    return sqlite3_column_int64(stmt_.get(), column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_.get(), column);
}

bool Statement::boolean(int column) const {
    switch (sqlite3_column_type(stmt_.get(), column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt_.get(), column) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_.get(), column) != 0.0;
    case SQLITE_TEXT: {
        // A text is true when, once trimmed, it reads "true" in any letter case, and otherwise
        // when its leading number is non-zero. " TRUE " and "2.5kg" are true, while "false", "yes"
        // and "0.0" are false.
        const QString trimmed = text(column).trimmed();
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        return sqlite3_column_double(stmt_.get(), column) != 0.0;
    }
    default: // NULL and BLOB
        return false;
    }
}

} // namespace kinloom
