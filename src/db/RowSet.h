#pragma once

#include "db/Statement.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom {

// Finds a result column by name, ignoring ASCII letter case; where two columns share a name (a
// "Select *" over a join) the first one wins. Built once per statement, so a family resolves its
// column names before the row loop and reads every row by index.
class ColumnIndex {
public:
    ColumnIndex() = default;
    explicit ColumnIndex(const Statement& statement);
    // The column's index; throws MissingColumnError when the result has no such column.
    int operator()(std::string_view name) const;
    bool contains(std::string_view name) const;

private:
    int find(std::string_view name) const;
    std::vector<std::string> lowerNames_;
};

// The forward cursor a query hands out: positioned on its first row when created.
class RowSet {
public:
    explicit RowSet(Statement statement); // steps to the first row; throws DatabaseError
    RowSet(RowSet&&) noexcept = default;
    RowSet& operator=(RowSet&&) noexcept = default;

    bool afterLastRow() const { return afterLast_; }
    void moveNext(); // throws DatabaseError
    void close();

    int column(std::string_view name) const { return columns_(name); }
    bool hasColumn(std::string_view name) const { return columns_.contains(name); }

    // Reads of the current row by resolved index.
    std::string_view bytes(int column) const { return statement_.bytes(column); }
    QString text(int column) const { return statement_.text(column); }
    std::int64_t int64(int column) const { return statement_.int64(column); }
    double real(int column) const { return statement_.real(column); }
    bool boolean(int column) const { return statement_.boolean(column); }

    // Convenience reads by name, for code outside the row loops.
    QString text(std::string_view name) const { return text(column(name)); }
    std::int64_t int64(std::string_view name) const { return int64(column(name)); }
    double real(std::string_view name) const { return real(column(name)); }
    bool boolean(std::string_view name) const { return boolean(column(name)); }

    Statement& statement() { return statement_; }

private:
    Statement statement_;
    ColumnIndex columns_;
    bool afterLast_ = true;
};

} // namespace kinloom
