#pragma once

#include "core/ExportPlace.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace kinloom {

class OptionsAndFolders;
class StatusLog;
class UserInterface;

// The connection to the database file the options service has settled, from OpenDatabase (the
// connect, the schema step, the window and log announcing it) to the upkeep at the end, and the
// statements run on it. Errors are shown through the dialog seam; a database error that leaves
// the program without its database throws ApplicationQuit after its message. Its database errors
// and the open's closing report go through the shared functions (FileMethods::myDatabaseException,
// StringFunctions::EndofExtract), which reach the application object that owns the session.
class DatabaseSession {
public:
    static constexpr const char* FooterText = "Extract 2026r01";

    // The schema step completes a database with the given steps. The file to open and the output
    // folder come from options.
    DatabaseSession(UserInterface& ui, StatusLog& log, OptionsAndFolders& options,
                    std::span<const schema::Step> schema);
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    Connection& db() { return db_; }
    // Connected once OpenDatabase succeeded, until closeDatabase or the next OpenDatabase;
    // closing once one of the closes with upkeep ran. Only the session changes them.
    bool isConnected() const { return connected_; }
    bool isClosing() const { return closing_; }
    // What the session lends an export: its connection while connected and not closing, its
    // status log and dialog seam, and GetOutputtFolder. Queries on it go through runQuery
    // (core/Query.h), whose failures are shown as App.GetData's.
    ExportPlace exportPlace();

    // --- opening and closing
    // Connects to the options' database file (asking for a file when it names none that
    // exists), completes its schema (or, for a file that can only be read, checks it) and
    // announces it; false, with nothing connected, when the file cannot be used.
    bool OpenDatabase();
    // Why the last OpenDatabase answered false, in the engine's words ("file is not a
    // database"); empty after a success.
    const QString& openFailure() const { return openFailure_; }
    // After a failed OpenDatabase: a status-log line that names the file and the reason, so that
    // the user learns which file failed and why even where no message was shown.
    void logOpenFailure();
    // Closes the connection (if any): queries then answer nothing until the next open.
    void closeDatabase();
    // The end of the program's use of the database: while connected to a database that can be
    // written, the upkeep statements run through dbExecute (a failure is shown like any of its
    // failures); then isClosing. Runs its work once, however often it is called, and once in all
    // with closeWithQuietUpkeep.
    void closeWithUpkeep();
    // The same for a front end that tells a failed upkeep as a note rather than an error: the
    // upkeep is no part of what the user asked for, so nothing is shown; answers the engine's
    // message when it failed.
    std::optional<QString> closeWithQuietUpkeep();

    // --- statements
    // What a statement that changes the database came to; a failure has been shown to the user.
    enum class Change { Done, Failed };
    Change dbExecute(const QString& sql);

    // --- the schema step
    // Done when the column or index is there afterwards (added now, or already there).
    [[nodiscard]] Change AddColumn(const QString& column, const QString& table,
                                   const QString& type);
    [[nodiscard]] Change CreateIndex(const QString& name, const QString& target);
    // Runs the schema steps in order; false at the first that fails (its message is shown).
    bool CreateDatabaseTables();
    // The status log's line for a database opened for reading only: what it lacks.
    QString readOnlyReport();

private:
    // The steps of OpenDatabase. Connects (read-only where the file or its folder cannot be
    // written); false, with openFailure() saying why, for an empty file (which the user is told
    // about) or one the engine refuses.
    bool connectTo(const QString& file);
    // The schema step, or for a read-only database its connection settings alone (what it lacks
    // is reported by announce); false with the step's message kept in openFailure() (shown by
    // OpenDatabase once the file is closed).
    bool completeSchema();
    // The window's title and footer and the status log's lines for the open database.
    void announce(const QString& file);
    // For a database that can only be read: runs the connection settings of the schema step and
    // notes what the database lacks instead of adding it. False when a setting fails.
    bool checkDatabaseTables();
    // The tables, columns and indexes the schema step would add, as "table X", "column T.C" and
    // "index I"; empty when the schema is complete.
    QStringList missingSchema();
    // A schema step failed: its message is shown and kept as the reason of the failed open.
    void schemaFailed(const QString& message);

    UserInterface& ui_;
    StatusLog& log_;
    OptionsAndFolders& options_;
    std::span<const schema::Step> schema_;
    Connection db_;
    bool connected_ = false;
    bool closing_ = false;
    bool closed_ = false;
    QString openFailure_;
    // Set while the open runs the schema step: its failure is shown once the file is closed.
    bool openingSchema_ = false;
};

} // namespace kinloom
