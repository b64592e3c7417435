#pragma once

#include <QElapsedTimer>
#include <functional>

struct sqlite3;

namespace kinloom {

// Keeps the window painting while SQLite works or waits inside one call: a query that sorts two
// million rows before its first one comes back, or the wait for a database that another program
// has locked. For as long as the object lives, the connection calls `paint` every few thousand
// steps of its engine and between the tries of a lock wait.
//
// The lock wait keeps the connection's own limit (Connection::BusyTimeoutMs): it waits in short
// slices instead of one sleep, and gives up as the plain timeout would. Afterwards the connection
// has its plain timeout again and no progress callback.
//
// When `abandon` answers true (after a paint), the statement under way ends at once with
// SQLITE_INTERRUPT, and a lock wait gives up: the work it belongs to is being stopped. Only that
// statement is cut short, unlike sqlite3_interrupt, which would also cut short the next one
// started on the connection once the work is over.
class DatabaseWaitPainter {
public:
    DatabaseWaitPainter(sqlite3* connection, std::function<void()> paint,
                        std::function<bool()> abandon = {});
    ~DatabaseWaitPainter();
    DatabaseWaitPainter(const DatabaseWaitPainter&) = delete;
    DatabaseWaitPainter& operator=(const DatabaseWaitPainter&) = delete;

    // Engine steps between two calls of the progress callback: a few microseconds of work, so
    // that the callback's cost (a clock read) is lost in the noise.
    static constexpr int StepsPerCheck = 4096;
    // The longest single sleep of a lock wait.
    static constexpr int WaitSliceMs = 10;

    // The connection was closed (Open Database replaces it): nothing is left to restore.
    void forgetConnection() { connection_ = nullptr; }

private:
    static int onProgress(void* self);
    static int onBusy(void* self, int attempt);

    sqlite3* connection_;
    bool abandoned() const { return abandon_ && abandon_(); }

    std::function<void()> paint_;
    std::function<bool()> abandon_;
    QElapsedTimer waiting_;
};

} // namespace kinloom
