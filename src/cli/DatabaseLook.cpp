#include "cli/DatabaseLook.h"

#include "cli/ExitStatus.h"
#include "core/LineEnds.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "export/ExportCatalog.h"
#include "export/ExportTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace kinloom::cli {

namespace {

QString shownPath(const QString& database) {
    return QDir::toNativeSeparators(QFileInfo(database).absoluteFilePath());
}

// A message about the database, named as the export run names it.
void tell(const LookOutput& print, const QString& database, const QString& message) {
    print.err(QStringLiteral("kinloom-extract: ") + QDir::toNativeSeparators(database) +
              QStringLiteral(": ") + message + nativeEol());
}

// A database in WAL mode without its companion files, which no program has open: a reader would
// make them ("-wal", "-shm") and leave them behind, so it is read as it stands instead.
bool nobodysWal(const QString& database) {
    QFile file(database);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(20);
    // The file format's read and write versions: 2 for WAL.
    const bool wal = header.size() == 20 && header[18] == 2 && header[19] == 2;
    return wal && !QFileInfo::exists(database + QStringLiteral("-wal")) &&
           !QFileInfo::exists(database + QStringLiteral("-shm"));
}

// The database opened for reading only: nothing, after its message, when there is nothing to
// look at. An empty file is refused as the export run refuses it (SQLite would take it for an
// empty database).
std::optional<Connection> openToLook(const QString& database, const LookOutput& print) {
    if (QFileInfo(database).size() == 0) {
        tell(print, database, QStringLiteral("The file is empty: it is not a Kinloom database."));
        return std::nullopt;
    }
    try {
        return Connection(database, nobodysWal(database) ? Connection::Access::Unchanged
                                                         : Connection::Access::ReadOnly);
    } catch (const DatabaseError& error) {
        tell(print, database, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// As the export run opens the database: for writing when the system lets the program change the
// file and make its journal beside it.
bool writable(const QString& database) {
    const QFileInfo file(database);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

QString counted(qint64 count, const char* what) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(what) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

// What one export would read, after its file name.
QString exportLine(Connection& db, Connection& model, const exports::ExportCommand& command,
                   bool readOnly, bool& failed) {
    QStringList shown;
    bool missing = false;
    for (const QString& table : exports::tablesRead(command, model)) {
        const bool there = db.tableExists(table.toUtf8().constData());
        missing = missing || !there;
        shown << (there ? table : table + QStringLiteral(" (missing)"));
    }
    QString line = shown.join(QStringLiteral(", ")) + QStringLiteral(": ");
    if (missing)
        return line + (readOnly ? QStringLiteral("the export fails: the database can only be "
                                                 "read, so nothing missing is added")
                                : QStringLiteral("nothing to read: an export adds what is "
                                                 "missing, empty"));
    const exports::ExportPlan plan = exports::planFor(command);
    if (plan.countQuery.isEmpty())
        return line + QStringLiteral("rows not counted without reading them");
    try {
        Statement count = db.prepare(plan.countQuery);
        const qint64 rows = count.step() ? count.int64(0) : 0;
        // A tree row whose base person is not found gives no tree: the count is a bound.
        if (std::holds_alternative<exports::WalkedTreesSource>(command.source))
            return line + counted(rows, "tree") + QStringLiteral(" at most");
        return line + counted(rows, "row");
    } catch (const DatabaseError& error) {
        failed = true;
        return line + QStringLiteral("not counted: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

int listExports(const QString& database, const std::vector<const exports::ExportCommand*>& commands,
                const exports::Catalog& catalog, const LookOutput& print) {
    std::optional<Connection> db = openToLook(database, print);
    if (!db) return Failure;
    const bool readOnly = !writable(database);
    bool failed = false;
    try {
        Connection model = exports::schemaModel(catalog.schema);
        // The first read of the file: one that is no database is refused here.
        db->prepare("select 1 from sqlite_master limit 1").step();
        QString text = QStringLiteral("Database: ") + shownPath(database) + nativeEol();
        if (readOnly)
            text += QStringLiteral("Read-only database: an export adds no missing table, column "
                                   "or index") +
                    nativeEol();
        qsizetype width = 0;
        for (const exports::ExportCommand* command : commands)
            width = std::max(width, command->fileName().size());
        for (const exports::ExportCommand& command : catalog) // in menu order
            if (std::find(commands.begin(), commands.end(), &command) != commands.end())
                text += command.fileName().leftJustified(width + 2) +
                        exportLine(*db, model, command, readOnly, failed) + nativeEol();
        print.out(text);
    } catch (const DatabaseError& error) {
        tell(print, database, QString::fromUtf8(error.what()));
        return Failure;
    }
    return failed ? Failure : Success;
}

int checkDatabase(const QString& database, const LookOutput& print) {
    std::optional<Connection> db = openToLook(database, print);
    if (!db) return Failure;
    // SQLite reports its problems in rows of one or more lines, the first headed by the
    // database's name on a line of its own: each other line is one problem.
    QStringList problems;
    try {
        Statement check = db->prepare("PRAGMA quick_check");
        while (check.step())
            for (const QString& line : check.text(0).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("*** in database "))) problems << line;
    } catch (const DatabaseError& error) {
        // The check itself stopped: a file SQLite cannot read as a database at all, or damage
        // that keeps it from going on.
        problems << QString::fromUtf8(error.what());
    }
    if (problems == QStringList{QStringLiteral("ok")}) {
        print.out(QStringLiteral("No damage found by SQLite's quick check") + nativeEol());
        return Success;
    }
    print.out(problems.join(nativeEol()) + nativeEol());
    tell(print, database,
         QStringLiteral("SQLite's quick check found damage (%1)")
             .arg(problems.size() == 1 ? QStringLiteral("1 problem")
                                       : QStringLiteral("%1 problems").arg(problems.size())));
    return Failure;
}

} // namespace kinloom::cli
