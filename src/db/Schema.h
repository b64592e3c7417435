#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {
class Connection;
} // namespace kinloom

namespace kinloom::schema {

// One table the exports read, with its column declarations as SQLite takes them.
struct Table {
    const char* name;
    const char* columns; // the declarations between the parentheses, comma separated
};

// The steps that complete a database's schema, in the order they run: one list, which also
// declares the tables.
struct Step {
    enum class Kind { Setting, CreateTable, AddColumn, CreateIndex };
    Kind kind;
    // Setting: the statement; CreateTable: table; AddColumn: column; CreateIndex: name
    const char* a;
    // CreateTable: the column declarations; AddColumn: table; CreateIndex: the target
    // ("Table (column)")
    const char* b = nullptr;
    const char* c = nullptr; // AddColumn: type
};

// The program's schema.
std::span<const Step> steps();
// The tables that the CreateTable steps of a list declare, in their order.
std::vector<Table> tablesOf(std::span<const Step> steps);
// The program's tables: tablesOf(steps()).
std::span<const Table> tables();
const Table& table(const char* name);
// The value a Setting step gives a pragma ("PRAGMA cache_size = 20000": 20000 for "cache_size"),
// or nothing when no step sets it to a number.
std::optional<long long> setting(std::string_view pragma);

// Runs the Setting steps on a connection: what every connection to a Kinloom database gets,
// whether or not the rest of the schema step runs. Throws DatabaseError.
void applySettings(Connection& db);

// "CREATE TABLE if not exists <name> (<columns>)"
std::string createStatement(const Table& table);
// The same for a CreateTable step.
std::string createStatement(const Step& createTable);

} // namespace kinloom::schema
