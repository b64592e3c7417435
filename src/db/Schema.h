#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::schema {

// One table the exports read, with its column declarations as SQLite takes them.
struct Table {
    const char* name;
    const char* columns; // the declarations between the parentheses, comma separated
};

// The steps that complete a database's schema, in the order they run.
struct Step {
    enum class Kind { Setting, CreateTable, AddColumn, CreateIndex };
    Kind kind;
    const char*
        a; // Setting: the statement; CreateTable: table; AddColumn: column; CreateIndex: name
    const char* b = nullptr; // AddColumn: table; CreateIndex: target ("Table (column)")
    const char* c = nullptr; // AddColumn: type
};

std::span<const Table> tables();
const Table& table(const char* name);
std::span<const Step> steps();
// The value a Setting step gives a pragma ("PRAGMA cache_size = 20000": 20000 for "cache_size"),
// or nothing when no step sets it to a number.
std::optional<long long> setting(std::string_view pragma);

// Runs the Setting steps on a connection: what every connection to a Kinloom database gets,
// whether or not the rest of the schema step runs. Throws DatabaseError.
void applySettings(Connection& db);

// "CREATE TABLE if not exists <name> (<columns>)"
std::string createStatement(const Table& table);

} // namespace kinloom::schema
