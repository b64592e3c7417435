// OpenDatabase and its steps: connect, complete (or check) the schema, announce.
#include "app/AppFolder.h"
#include "app/DatabaseSession.h"
#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
#include "core/Errors.h"
#include "core/StatusLog.h"
#include "db/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace kinloom {

namespace {
// The system lets us change the file and create its journal beside it. Otherwise the database is
// opened read-only: the exports can still read it, while the schema step could not run.
bool canWriteDatabase(const QFileInfo& file) {
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}
} // namespace

bool DatabaseSession::OpenDatabase() {
    // Settling the file may ask the user; its errors belong to the caller.
    if (!options_.dbFile() || !detail::itemExists(*options_.dbFile())) options_.GetDBFileLocation();
    const QString file = *options_.dbFile();

    // Every way out that is not a success leaves no connection behind: exports then touch no file.
    closeDatabase();
    openFailure_.clear();
    try {
        if (!connectTo(file)) return false;
        if (!completeSchema()) {
            db_.close();
            showMessage(ui_, openFailure_);
            return false;
        }
        connected_ = true;
        announce(file);
        return true;
    } catch (const DatabaseError& error) {
        closeDatabase();
        ui_.setCursor(Cursor::PointingHand);
        FileMethods::myDatabaseException(QStringLiteral("OpenDatabase"), error);
        throw ApplicationQuit{};
    }
}

bool DatabaseSession::connectTo(const QString& file) {
    const QFileInfo info(QDir::fromNativeSeparators(file));
    // SQLite would take an empty file for a new database and fill it with the schema.
    if (info.size() == 0) {
        openFailure_ = QStringLiteral("file is empty");
        showMessage(ui_,
                    QStringLiteral("The file is empty: it is not a Kinloom database.~") + file);
        return false;
    }
    try {
        // Never created: a file that vanished since the check does not come back empty.
        db_ = Connection(file, canWriteDatabase(info) ? Connection::Access::ReadWrite
                                                      : Connection::Access::ReadOnly);
    } catch (const DatabaseError& error) {
        openFailure_ = QString::fromUtf8(error.what());
        return false;
    }
    return true;
}

bool DatabaseSession::completeSchema() {
    // The schema step is the first to touch the file: it waits here while another program holds
    // the database.
    const QScopedValueRollback<bool> opening(openingSchema_, true);
    bool ready = false;
    ui_.whileDatabaseWorks(
        db_, [&] { ready = db_.isReadOnly() ? checkDatabaseTables() : CreateDatabaseTables(); });
    return ready;
}

void DatabaseSession::announce(const QString& file) {
    ui_.setCursor(Cursor::Wait);
    ui_.setWindowTitle(QStringLiteral("Kinloom DB Extract (") + file + QLatin1Char(')'));
    ui_.setVersionFooter(QLatin1String(FooterText));
    log_.append(QStringLiteral("Database: ") + file + nativeEol());
    if (db_.isReadOnly()) log_.append(readOnlyReport() + nativeEol());
    log_.append(QStringLiteral("Output to: ") + options_.GetOutputtFolder() + nativeEol());
    log_.append(QStringLiteral("Select export option from top menu"));
    StringFunctions::EndofExtract(-1);
    ui_.setCursor(Cursor::PointingHand);
}

void DatabaseSession::logOpenFailure() {
    const std::optional<QString>& file = options_.dbFile();
    if (!file || openFailure_.isEmpty()) return;
    log_.append(QStringLiteral("Database not opened: ") + *file + QStringLiteral(": ") +
                openFailure_ + nativeEol());
}

void DatabaseSession::schemaFailed(const QString& message) {
    openFailure_ = message;
    // While the database opens, the message waits until the file is closed: on Windows an open
    // handle would keep the user from replacing the file while the message is on screen.
    if (!openingSchema_) showMessage(ui_, message);
}

} // namespace kinloom
