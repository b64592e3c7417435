#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kinloom::sampledb {

// A text value that may be NULL in the database.
using Text = std::optional<std::string>;

// A new database file, created on construction and closed when the object goes away.
class Database {
public:
    explicit Database(const std::filesystem::path& file); // throws std::runtime_error
    void exec(const std::string& sql);
    std::int64_t count(const std::string& table);
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

// One prepared "insert into T (columns) values (?, ...)" re-used for every row: values are bound
// in column order, then row() stores them. A row with too few or too many values is a
// programming error and throws, so a column can never silently shift.
class Inserter {
public:
    Inserter(Database& db, std::string_view table, std::initializer_list<std::string_view> columns);

    Inserter& text(std::string_view value);
    Inserter& text(const Text& value);
    Inserter& text(const std::string& value) { return text(std::string_view(value)); }
    Inserter& text(const char* value) { return text(std::string_view(value)); }
    Inserter& null();
    Inserter& integer(std::int64_t value);
    Inserter& real(double value);
    void row();

private:
    int nextIndex();
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    sqlite3* db_;
    std::string table_;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
    int columns_ = 0;
    int bound_ = 0;
};

} // namespace kinloom::sampledb
