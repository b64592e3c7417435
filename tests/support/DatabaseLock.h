#pragma once

#include <QString>
#include <sqlite3.h>

namespace kinloom::testing {

// Another program's write lock on a database, taken and released on request.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~DatabaseLock() {
        release();
        sqlite3_close(db_);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    bool take() {
        return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // A writer that has begun writing: others still read, but nobody else can write.
    bool reserve() {
        return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void release() {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace kinloom::testing
