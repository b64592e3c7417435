#pragma once

#include "db/Statement.h"

#include <QString>

#include <memory>
#include <string_view>

struct sqlite3;

namespace kinloom {

// One SQLite connection, closed when the object goes away. It opens an existing file for reading
// and writing and never creates one; it is used from one thread only (no connection mutex).
class Connection {
public:
    static constexpr int BusyTimeoutMs = 5000;

    Connection() = default;
    // Opens the file; throws DatabaseError when the engine refuses it.
    explicit Connection(const QString& path);

    bool isOpen() const { return db_ != nullptr; }
    void close() { db_.reset(); }

    void execute(std::string_view sql); // throws DatabaseError
    Statement prepare(std::string_view sql); // throws DatabaseError
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

} // namespace kinloom
