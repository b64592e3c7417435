/*
 * Installs a progress handler and a busy handler on a SQLite connection for the object's lifetime.
 * Both call paint_ and then consult abandon_, and the destructor removes the progress handler and
 * puts back the connection's plain busy timeout.
 */
#include "ui/DatabaseWaitPainter.h"

#include "db/Connection.h"

#include <QThread>
#include <algorithm>
#include <sqlite3.h>

namespace kinloom {

DatabaseWaitPainter::DatabaseWaitPainter(sqlite3* connection, std::function<void()> paint,
                                         std::function<bool()> abandon)
    : connection_(connection), paint_(std::move(paint)), abandon_(std::move(abandon)) {
    // A null connection leaves the object inert, and the destructor then skips the restore as
    // well.
    if (!connection_) return;
    sqlite3_progress_handler(connection_, StepsPerCheck, &DatabaseWaitPainter::onProgress, this);
    // Replaces the plain timeout for as long as this object lives.
    sqlite3_busy_handler(connection_, &DatabaseWaitPainter::onBusy, this);
}

DatabaseWaitPainter::~DatabaseWaitPainter() {
    if (!connection_) return;
    sqlite3_progress_handler(connection_, 0, nullptr, nullptr);
    sqlite3_busy_timeout(connection_, Connection::BusyTimeoutMs);
}

int DatabaseWaitPainter::onProgress(void* self) {
    auto& painter = *static_cast<DatabaseWaitPainter*>(self);
    painter.paint_();
    // A nonzero return makes SQLite stop the running statement with SQLITE_INTERRUPT.
    return painter.abandoned() ? 1 : 0; // 0: go on
}

int DatabaseWaitPainter::onBusy(void* self, int attempt) {
    auto& painter = *static_cast<DatabaseWaitPainter*>(self);
    // Attempt 0 starts a new lock wait, so each wait is timed from its own start.
    if (attempt == 0) painter.waiting_.start();
    const qint64 left = Connection::BusyTimeoutMs - painter.waiting_.elapsed();
    if (left <= 0) return 0; // give up: the statement fails with "database is locked"
    // With 4 ms of the limit left, the last sleep is 4 ms rather than a full slice.
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(WaitSliceMs, left)));
    painter.paint_();
    return painter.abandoned() ? 0 : 1; // 1: try again
}

} // namespace kinloom
