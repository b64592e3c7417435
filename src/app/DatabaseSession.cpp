/*
 * Keeps the database connection from its open to its end. Exports get the connection only while it
 * is connected and not closing. Either of the two closes with upkeep runs its work at most once
 * between them, since both check and set closed_. Changing statements report engine errors through
 * the shared database-error path. AddColumn and CreateIndex instead pass their errors to
 * schemaFailed, which keeps the message as the reason for a failed open.
 */
#include "app/DatabaseSession.h"

#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
#include "db/CloseUpkeep.h"
#include "db/DatabaseError.h"

#include <QByteArray>

namespace kinloom {

namespace {
// The view points into the QByteArray, so each caller builds the bytes in the same full expression
// as the call, keeping the temporary alive while the engine reads it.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
} // namespace

DatabaseSession::DatabaseSession(UserInterface& ui, StatusLog& log, OptionsAndFolders& options,
                                 std::span<const schema::Step> schema)
    : ui_(ui), log_(log), options_(options), schema_(schema) {}

ExportPlace DatabaseSession::exportPlace() {
    // Once closing, exports get no connection even though db_ may still be open, so nothing reads
    // after the upkeep.
    return ExportPlace{connected_ && !closing_ ? &db_ : nullptr, log_, ui_,
                       [this] { return options_.GetOutputtFolder(); }};
}

void DatabaseSession::closeDatabase() {
    db_.close();
    connected_ = false;
}

void DatabaseSession::closeWithUpkeep() {
    if (closed_) return;
    // closed_ is set before any upkeep runs, so a second call, or closeWithQuietUpkeep afterwards,
    // does nothing.
    closed_ = true;
    // A database that can only be read keeps no statistics either.
    if (connected_ && !db_.isReadOnly())
        for (const std::string_view statement : CloseUpkeepStatements)
            dbExecute(
                QString::fromLatin1(statement.data(), static_cast<qsizetype>(statement.size())));
    closing_ = true;
}

std::optional<QString> DatabaseSession::closeWithQuietUpkeep() {
    if (closed_) return std::nullopt;
    closed_ = true;
    std::optional<std::string> failure;
    // Unlike closeWithUpkeep, a read-only connection is passed to runCloseUpkeep too, and a
    // failure comes back as text rather than being shown.
    if (connected_) failure = runCloseUpkeep(db_);
    closing_ = true;
    if (!failure) return std::nullopt;
    return QString::fromStdString(*failure);
}

DatabaseSession::Change DatabaseSession::dbExecute(const QString& sql) {
    try {
        db_.execute(view(sql.toUtf8()));
        return Change::Done;
    } catch (const DatabaseError& error) {
        FileMethods::myDatabaseException(QStringLiteral("dbExecute"), error);
        return Change::Failed;
    }
}

DatabaseSession::Change DatabaseSession::AddColumn(const QString& column, const QString& table,
                                                   const QString& type) {
    // Any error from preparing the probe is taken to mean the column is missing; the Alter Table
    // below then decides, and its error is the one kept.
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
        // Schema failures go to schemaFailed rather than the database-error dialog, so during an
        // open the message is kept and shown only after the file is closed.
        schemaFailed(QString::fromUtf8(error.what()));
        return Change::Failed;
    }
}

DatabaseSession::Change DatabaseSession::CreateIndex(const QString& name, const QString& target) {
    try {
        db_.execute(view(
            (QStringLiteral("create index if not exists ") + name + QStringLiteral(" on ") + target)
                .toUtf8()));
        return Change::Done;
    } catch (const DatabaseError& error) {
        schemaFailed(QString::fromUtf8(error.what()));
        return Change::Failed;
    }
}

} // namespace kinloom
