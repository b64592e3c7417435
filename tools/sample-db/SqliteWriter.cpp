/*
 * Wraps a SQLite connection and one reusable insert statement per table. Database owns the
 * connection, runs plain SQL and counts rows. Inserter prepares one insert with a "?" per column.
 * Each row is bound by chained text, null, integer and real calls in column order, and row()
 * writes it, resets the statement and starts the next row at the first parameter. SQLite failures
 * become std::runtime_error with SQLite's message, and a wrong count of values becomes
 * std::logic_error.
 */
#include "SqliteWriter.h"

#include <sqlite3.h>
#include <stdexcept>

namespace kinloom::sampledb {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    // A null handle means sqlite3_open_v2 could not allocate one, so there is no error message to
    // read.
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

void Database::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

Database::Database(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // No connection mutex: the generator uses its connection from one thread only.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite takes its file names in UTF-8 on every platform.
    const std::u8string name = file.u8string();
    const std::string utf8(name.begin(), name.end());
    const int rc = sqlite3_open_v2(utf8.c_str(), &raw, flags, nullptr);
    // The handle is owned before rc is checked: SQLite can return a handle even when opening
    // fails, and that handle still has to be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) fail(raw, "Cannot create " + utf8);
}

void Database::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec's own message is preferred; SQLite allocates it, and it is freed before the
        // throw.
        const std::string message = error ? error : sqlite3_errmsg(db_.get());
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + message);
    }
}

std::int64_t Database::count(const std::string& table) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = "select count(*) from \"" + table + "\"";
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        fail(db_.get(), sql);
    // Finalizes the statement both on return and on the throw from step.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW) fail(db_.get(), sql);
    return sqlite3_column_int64(raw, 0);
}

void Inserter::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

Inserter::Inserter(Database& db, std::string_view table,
                   std::initializer_list<std::string_view> columns)
    : db_(db.handle()), table_(table), columns_(static_cast<int>(columns.size())) {
    // For example, table T with columns a and b gives: insert into T ("a", "b") values (?, ?).
    // Column names are quoted; the table name is not.
    std::string sql = "insert into " + table_ + " (";
    std::string values;
    for (std::string_view column : columns) {
        if (!values.empty()) {
            sql += ", ";
            values += ", ";
        }
        sql += '"';
        sql += column;
        sql += '"';
        values += '?';
    }
    sql += ") values (" + values + ")";
    sqlite3_stmt* raw = nullptr;
    // PERSISTENT tells SQLite that this statement will be reused for many rows.
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
        SQLITE_OK)
        fail(db_, sql);
    stmt_.reset(raw);
}

int Inserter::nextIndex() {
    if (bound_ >= columns_) throw std::logic_error("Too many values for a row of " + table_);
    // SQLite numbers parameters from 1, so the first value after row() binds to 1.
    return ++bound_;
}

Inserter& Inserter::text(std::string_view value) {
    const int index = nextIndex();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string passed in may be gone
    // before row() steps.
    if (sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        fail(db_, "bind " + table_);
    return *this;
}

Inserter& Inserter::text(const Text& value) {
    // An empty optional binds NULL, while an empty string binds ''; the tables keep these as
    // distinct values.
    return value ? text(*value) : null();
}

Inserter& Inserter::null() {
    sqlite3_bind_null(stmt_.get(), nextIndex());
    return *this;
}

Inserter& Inserter::integer(std::int64_t value) {
    sqlite3_bind_int64(stmt_.get(), nextIndex(), value);
    return *this;
}

Inserter& Inserter::real(double value) {
    sqlite3_bind_double(stmt_.get(), nextIndex(), value);
    return *this;
}

void Inserter::row() {
    if (bound_ != columns_)
        throw std::logic_error("Row of " + table_ + " has " + std::to_string(bound_) + " of " +
                               std::to_string(columns_) + " values");
    if (sqlite3_step(stmt_.get()) != SQLITE_DONE) fail(db_, "insert into " + table_);
    // reset keeps the old bindings, but the check above forces every column to be bound again for
    // each row.
    sqlite3_reset(stmt_.get());
    bound_ = 0;
}

} // namespace kinloom::sampledb
