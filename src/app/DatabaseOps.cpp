#include "app/App.h"
#include "app/AppFolder.h"
#include "core/Query.h"
#include "db/DatabaseError.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace kinloom {

namespace {
QString engineMessage(const DatabaseError& error) {
    return QString::fromUtf8(error.what());
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The system lets us change the file and create its journal beside it. Otherwise the database is
// opened read-only: the exports can still read it, while the schema step could not run.
bool canWriteDatabase(const QFileInfo& file) {
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}
} // namespace

bool App::OpenDatabase() {
    // Settling the file may ask the user; its errors belong to the caller.
    if (!dbFile_ || !detail::itemExists(*dbFile_)) GetDBFileLocation();

    // Every way out that is not a success leaves no connection behind: exports then touch no file.
    closeDatabase();
    openFailure_.clear();
    try {
        const QFileInfo file(QDir::fromNativeSeparators(*dbFile_));
        // SQLite would take an empty file for a new database and fill it with the schema.
        if (file.size() == 0) {
            openFailure_ = QStringLiteral("file is empty");
            showMessage(ui_, QStringLiteral("The file is empty: it is not a Kinloom database.~") +
                                 *dbFile_);
            return false;
        }
        try {
            // Never created: a file that vanished since the check does not come back empty.
            db_ = Connection(*dbFile_, canWriteDatabase(file) ? Connection::Access::ReadWrite
                                                              : Connection::Access::ReadOnly);
        } catch (const DatabaseError& error) {
            openFailure_ = engineMessage(error);
            return false;
        }
        const bool readOnly = db_.isReadOnly();
        // The schema step is the first to touch the file: it waits here while another program
        // holds the database.
        bool schemaReady = false;
        {
            const QScopedValueRollback<bool> opening(openingSchema_, true);
            ui_.whileDatabaseWorks(db_, [&] {
                schemaReady = readOnly ? checkDatabaseTables() : CreateDatabaseTables();
            });
        }
        if (!schemaReady) {
            db_.close();
            showMessage(ui_, openFailure_);
            return false;
        }
        connected_ = true;

        ui_.setCursor(Cursor::Wait);
        ui_.setWindowTitle(QStringLiteral("Kinloom DB Extract (") + *dbFile_ + QLatin1Char(')'));
        ui_.setVersionFooter(QLatin1String(FooterText));
        log_.append(QStringLiteral("Database: ") + *dbFile_ + nativeEol());
        if (readOnly) log_.append(readOnlyReport() + nativeEol());
        log_.append(QStringLiteral("Output to: ") + GetOutputtFolder() + nativeEol());
        log_.append(QStringLiteral("Select export option from top menu"));
        endOfExtract(log_, -1);
        ui_.setCursor(Cursor::PointingHand);
        return true;
    } catch (const DatabaseError& error) {
        closeDatabase();
        ui_.setCursor(Cursor::PointingHand);
        showDatabaseError(ui_, QStringLiteral("OpenDatabase"), engineMessage(error));
        quit();
    }
}

void App::logOpenFailure() {
    if (!dbFile_ || openFailure_.isEmpty()) return;
    log_.append(QStringLiteral("Database not opened: ") + *dbFile_ + QStringLiteral(": ") +
                openFailure_ + nativeEol());
}

void App::schemaFailed(const QString& message) {
    openFailure_ = message;
    // While the database opens, the message waits until the file is closed: on Windows an open
    // handle would keep the user from replacing the file while the message is on screen.
    if (!openingSchema_) showMessage(ui_, message);
}

ExportPlace App::exportPlace() {
    return ExportPlace{connected_ && !closing_ ? &db_ : nullptr, log_, ui_,
                       [this] { return GetOutputtFolder(); }};
}

void App::closeDatabase() {
    db_.close();
    connected_ = false;
}

void App::openAtStartup() {
    while (!OpenDatabase()) {
        logOpenFailure();
        if (YesNoQuit(QStringLiteral("Database Open Issue"),
                      QStringLiteral("Unable to open database.  Do you want to try again?"),
                      QStringLiteral(
                          "The 64-bit Mac requires the database to be located in the Documents "
                          "folder."),
                      QStringLiteral("Yes"), QStringLiteral("Quit"), QString())) {
            // The same file is tried again; only the remembered name is forgotten.
            options_->CurrentDatabase.clear();
            if (OpenDatabase()) break;
            logOpenFailure();
        } else {
            DeleteOptionsFile();
            quit();
        }
    }
    // The menus come with the first successful open, whichever attempt it was.
    ui_.installMenuBar();
}

App::Change App::dbExecute(const QString& sql) {
    try {
        db_.execute(view(sql.toUtf8()));
        return Change::Done;
    } catch (const DatabaseError& error) {
        showDatabaseError(ui_, QStringLiteral("dbExecute"), engineMessage(error));
        return Change::Failed;
    }
}

std::optional<RowSet> App::GetData(const QString& sql) {
    return runQuery(exportPlace().database, sql, ui_).rows;
}

App::Change App::AddColumn(const QString& column, const QString& table, const QString& type) {
    try {
        // Preparing the probe is enough to know whether the column exists; no row is read.
        db_.prepare(
            view((QStringLiteral("Select ") + column + QStringLiteral(" from ") + table).toUtf8()));
        return Change::Done;
    } catch (const DatabaseError&) {
    }
    try {
        db_.execute(view((QStringLiteral("Alter Table ") + table + QStringLiteral(" Add Column ") +
                          column + QLatin1Char(' ') + type)
                             .toUtf8()));
        return Change::Done;
    } catch (const DatabaseError& error) {
        schemaFailed(engineMessage(error));
        return Change::Failed;
    }
}

App::Change App::CreateIndex(const QString& name, const QString& target) {
    try {
        db_.execute(view(
            (QStringLiteral("create index if not exists ") + name + QStringLiteral(" on ") + target)
                .toUtf8()));
        return Change::Done;
    } catch (const DatabaseError& error) {
        schemaFailed(engineMessage(error));
        return Change::Failed;
    }
}

namespace FileMethods {

void myDatabaseException(const QString& operation, const DatabaseError& error) {
    showDatabaseError(App::instance().ui(), operation, engineMessage(error));
}

} // namespace FileMethods

} // namespace kinloom
