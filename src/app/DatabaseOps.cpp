#include "app/App.h"
#include "app/AppFolder.h"
#include "db/DatabaseError.h"

#include <QByteArray>

namespace kinloom {

namespace {
QString engineMessage(const DatabaseError& error) {
    return QString::fromUtf8(error.what());
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
} // namespace

bool App::OpenDatabase() {
    // Settling the file may ask the user; its errors belong to the caller.
    if (!dbFile || !detail::itemExists(*dbFile)) GetDBFileLocation();

    try {
        db.close();
        try {
            // Opened read-write only: a file that vanished since the check is not recreated.
            db = Connection(*dbFile);
        } catch (const DatabaseError&) {
            return false;
        }
        isConnected = true;
        if (!CreateDatabaseTables()) return false;

        ui_.setCursor(Cursor::Wait);
        ui_.setWindowTitle(QStringLiteral("Kinloom DB Extract (") + *dbFile + QLatin1Char(')'));
        ui_.setVersionFooter(QLatin1String(FooterText));
        log_.append(QStringLiteral("Database: ") + *dbFile + nativeEol());
        log_.append(QStringLiteral("Output to: ") + GetOutputtFolder() + nativeEol());
        log_.append(QStringLiteral("Select export option from top menu"));
        StringFunctions::EndofExtract(-1);
        ui_.setCursor(Cursor::PointingHand);
        return true;
    } catch (const DatabaseError& error) {
        ui_.setCursor(Cursor::PointingHand);
        FileMethods::myDatabaseException(QStringLiteral("OpenDatabase"), error, false);
        Quit();
    }
}

void App::OpenAtStartup() {
    while (!isConnected) {
        isConnected = OpenDatabase();
        if (isConnected) break;
        if (YesNoQuit(QStringLiteral("Database Open Issue"),
                      QStringLiteral("Unable to open database.  Do you want to try again?"),
                      QStringLiteral(
                          "The 64-bit Mac requires the database to be located in the Documents "
                          "folder."),
                      QStringLiteral("Yes"), QStringLiteral("Quit"), QString())) {
            // The same file is tried again; only the remembered name is forgotten.
            Options->CurrentDatabase.clear();
            isConnected = OpenDatabase();
        } else {
            DeleteOptionsFile();
            Quit();
        }
    }
    // The menus come with the first successful open, whichever attempt it was.
    ui_.installMenuBar();
}

bool App::dbExecute(const QString& sql) {
    try {
        db.execute(view(sql.toUtf8()));
        return true;
    } catch (const DatabaseError& error) {
        FileMethods::myDatabaseException(QStringLiteral("dbExecute"), error, false);
        return false;
    }
}

std::optional<RowSet> App::GetData(const QString& sql) {
    lastQueryFailed_ = false;
    if (!isConnected || isClosing) return std::nullopt;
    try {
        const QByteArray text = sql.toUtf8();
        RowSet rows(db.prepare(view(text)));
        if (rows.AfterLastRow()) return std::nullopt;
        return std::optional<RowSet>(std::move(rows));
    } catch (const DatabaseError& error) {
        lastQueryFailed_ = true;
        FileMethods::myDatabaseException(QStringLiteral("App.GetData"), error, false);
        return std::nullopt;
    }
}

bool App::AddColumn(const QString& column, const QString& table, const QString& type) {
    try {
        // Preparing the probe is enough to know whether the column exists; no row is read.
        db.prepare(
            view((QStringLiteral("Select ") + column + QStringLiteral(" from ") + table).toUtf8()));
        return false;
    } catch (const DatabaseError&) {
    }
    try {
        db.execute(view((QStringLiteral("Alter Table ") + table + QStringLiteral(" Add Column ") +
                         column + QLatin1Char(' ') + type)
                            .toUtf8()));
        return false;
    } catch (const DatabaseError& error) {
        Utilities::ShowMsg(engineMessage(error));
        return true;
    }
}

bool App::CreateIndex(const QString& name, const QString& target) {
    try {
        db.execute(view(
            (QStringLiteral("create index if not exists ") + name + QStringLiteral(" on ") + target)
                .toUtf8()));
        return false;
    } catch (const DatabaseError& error) {
        Utilities::ShowMsg(engineMessage(error));
        return true;
    }
}

namespace FileMethods {

void myDatabaseException(const QString& operation, const DatabaseError& error, bool rollBack) {
    Utilities::ShowMsg(operation + QStringLiteral(" Database Error: ") + engineMessage(error));
    if (rollBack) App::instance().db.execute("ROLLBACK");
}

} // namespace FileMethods

} // namespace kinloom
