#pragma once

#include <stdexcept>
#include <string>

namespace kinloom {

// An error reported by the SQLite engine; what() is the engine's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A row set was asked for a column that its query does not return.
class MissingColumnError : public std::runtime_error {
public:
    explicit MissingColumnError(const std::string& column)
        : std::runtime_error("The query has no column named " + column) {}
};

} // namespace kinloom
