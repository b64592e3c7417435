/*
 * RowSet pairs a Statement with a ColumnIndex of its lowercased result names. It steps once when
 * built, so afterLast_ tells at once whether any row exists. Name lookups fold ASCII case and take
 * the first match.
 */
#include "db/RowSet.h"

#include "db/DatabaseError.h"

#include <algorithm>

namespace kinloom {

namespace {
std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        // Only A to Z fold; every other byte, UTF-8 included, stays as it is.
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}
} // namespace

ColumnIndex::ColumnIndex(const Statement& statement) {
    const int count = statement.columnCount();
    lowerNames_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        lowerNames_.push_back(asciiLower(statement.columnName(i)));
}

int ColumnIndex::find(std::string_view name) const {
    const std::string wanted = asciiLower(name);
    const auto it = std::find(lowerNames_.begin(), lowerNames_.end(), wanted);
    // The value -1 marks absence; operator() turns it into MissingColumnError and contains() into
    // false.
    return it == lowerNames_.end() ? -1 : static_cast<int>(it - lowerNames_.begin());
}

int ColumnIndex::operator()(std::string_view name) const {
    const int index = find(name);
    if (index < 0) throw MissingColumnError(std::string(name));
    return index;
}

bool ColumnIndex::contains(std::string_view name) const {
    return find(name) >= 0;
}

// columns_ reads statement_ after the move, since members initialize in declaration order.
RowSet::RowSet(Statement statement) : statement_(std::move(statement)), columns_(statement_) {
    afterLast_ = !statement_.step();
}

void RowSet::moveNext() {
    // Once past the last row, the statement is not stepped again.
    if (!afterLast_) afterLast_ = !statement_.step();
}

void RowSet::close() {
    statement_.reset();
    afterLast_ = true;
}

} // namespace kinloom
