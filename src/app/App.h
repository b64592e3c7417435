#pragma once

#include "app/UserOptions.h"
#include "app/Workplace.h"
#include "core/CreatedRights.h"
#include "core/ExportPlace.h"
#include "core/StatusLog.h"
#include "core/UserInterface.h"
#include "db/Connection.h"
#include "db/RowSet.h"
#include "db/Schema.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace kinloom {

class DatabaseError;

// The one object that lives for the whole run: options, folders, the database connection, the
// start-up sequence and the handler of last resort. Reached through App::instance().
class App {
public:
    static constexpr const char* FooterText = "Extract 2026r01";
    static constexpr const char* OptionsFileName = "KinloomOptions.txt";
    static constexpr const char* AppFolderName = "Strandwise";
    // The longest line the options file may hold (in characters), beyond any path a system allows.
    static constexpr int LongestOptionsLine = 32768;

    // The workplace decides where options are kept and where files go (desktop by default); the
    // schema step completes a database with the given steps (the program's own by default).
    App(UserInterface& ui, StatusLog& log,
        std::unique_ptr<Workplace> workplace = desktopWorkplace(),
        std::span<const schema::Step> schema = schema::steps());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The global accessor: the instance created last and still alive.
    static App& instance();
    static bool exists();

    static const QString& Comma();
    static const QString& CR();
    static const QString& LF();

    UserInterface& ui() { return ui_; }
    StatusLog& log() { return log_; }
    // What the application lends an export: its connection while a database is connected and not
    // closing, its status log and dialog seam, and GetOutputtFolder.
    ExportPlace exportPlace();

    // --- what the application owns, lent for reading and for the commands that change it
    // The options record, for reading; throws std::logic_error before the start-up sequence made
    // it. Only App's own operations change it (the choices below, LoadOptions, AskUser, ...).
    const UserOptions& options() const;
    bool hasOptions() const { return options_ != nullptr; }
    Connection& db() { return db_; }
    // The database file OpenDatabase connects to (native path); nothing while none is chosen.
    const std::optional<QString>& dbFile() const { return dbFile_; }
    // Asks for a database with the open-file dialog (AskUser without its first question); the
    // chosen file is the one the next OpenDatabase connects to.
    void chooseDatabase() { dbFile_ = AskUser(FirstQuestion::Skip); }
    // The options record stops naming a database (SaveOptions writes that down).
    void forgetDatabase();
    // The chosen output folder goes into the options record, which is saved.
    void useOutputFolder(const QString& nativePath);
    // The filters of the open-file and folder dialogs; set by InitializeApp.
    const FileType& dbType() const { return dbType_; }
    const FileType& csvType() const { return csvType_; }

    // --- lifecycle
    void Event_Open(); // the start-up sequence, ending with the open loop
    void InitializeApp();
    bool YesNoQuit(const QString& title, const QString& message, const QString& explanation,
                   const QString& actionCaption, const QString& alternateCaption,
                   const QString& cancelCaption);
    bool Event_UnhandledException(const QString& message);
    [[noreturn]] void quit(); // throws ApplicationQuit
    // True once the application has been asked to end (Quit, or an unhandled error). The front end
    // reads it after Event_UnhandledException, which reports the end without throwing.
    bool quitRequested() const { return quitRequested_; }
    // The main window's close handler: the maintenance pragmas while connected, then isClosing.
    // Runs its work once, however often it is called.
    void mainWindowClosing();
    // The same for a front end that tells a failed upkeep as a note rather than an error: the
    // upkeep is no part of what the user asked for, so nothing is shown; answers the engine's
    // message when it failed.
    std::optional<QString> closeNotingUpkeep();

    // How an operation run at a boundary ended: it finished; it quit (ApplicationQuit: the user or
    // a fatal path asked the application to end); or it failed with an error that nothing handled,
    // which Event_UnhandledException has reported. Only Finished lets the application go on.
    enum class Ending { Finished, Quit, Failed };
    // Runs one operation at a boundary (start-up, a menu command, a command-line run).
    Ending runGuarded(const std::function<void()>& operation);

    // --- options and folders
    QString GetDefaultFolder();
    QString GetOutputtFolder();
    void CreateOptionsFile();
    void LoadOptions();
    void SaveOptions();
    void DeleteOptionsFile();
    void GetDBFileLocation();
    // Whether AskUser first asks "Open or Quit" before the open-file dialog.
    enum class FirstQuestion { Ask, Skip };
    QString AskUser(FirstQuestion first);
    // The folder the database chooser starts in: the remembered database's folder, else the
    // folder of the database in use, else Documents. A folder that is gone is passed over.
    QString databaseChooserFolder() const;
    QString optionsFilePath();

    // --- database
    // Connected once OpenDatabase succeeded, until closeDatabase or the next OpenDatabase;
    // closing once mainWindowClosing ran. Only the application object changes them.
    bool isConnected() const { return connected_; }
    bool isClosing() const { return closing_; }
    // Closes the connection (if any): queries then answer nothing until the next open.
    void closeDatabase();
    // Connects to dbFile() (asking for a file when it names none that exists), completes its schema
    // and announces it; false, with nothing connected, when the file cannot be used.
    bool OpenDatabase();
    // Why the last OpenDatabase answered false, in the engine's words ("file is not a
    // database"); empty after a success.
    const QString& openFailure() const { return openFailure_; }
    // After a failed OpenDatabase: a status-log line that names the file and the reason, so that
    // the user learns which file failed and why even where no message was shown.
    void logOpenFailure();
    void openAtStartup(); // the retry loop that ends the start-up sequence
    // What a statement that changes the database came to; a failure has been shown to the user.
    enum class Change { Done, Failed };
    Change dbExecute(const QString& sql);
    std::optional<RowSet> GetData(const QString& sql);
    // Done when the column or index is there afterwards (added now, or already there).
    [[nodiscard]] Change AddColumn(const QString& column, const QString& table,
                                   const QString& type);
    [[nodiscard]] Change CreateIndex(const QString& name, const QString& target);
    bool CreateDatabaseTables();
    // For a database that can only be read: runs the connection settings of the schema step and
    // notes what the database lacks instead of adding it. False when a setting fails.
    bool checkDatabaseTables();
    // The tables, columns and indexes the schema step would add, as "table X", "column T.C" and
    // "index I"; empty when the schema is complete.
    QStringList missingSchema();
    // The status log's line for a database opened for reading only: what it lacks.
    QString readOnlyReport();

private:
    UserOptions& record(); // the options record, to change; throws as options() does
    Ending guardedFailure(const QString& message);
    // A schema step failed: its message is shown and kept as the reason of the failed open.
    void schemaFailed(const QString& message);
    bool keepsOptionsFile() const;

    UserInterface& ui_;
    StatusLog& log_;
    std::unique_ptr<Workplace> workplace_;
    std::span<const schema::Step> schema_;
    std::unique_ptr<UserOptions> options_;
    Connection db_;
    std::optional<QString> dbFile_; // native path; empty optional is "none"
    FileType dbType_;
    FileType csvType_;
    bool closed_ = false;
    bool connected_ = false;
    bool closing_ = false;
    bool quitRequested_ = false;
    QString openFailure_;
    // Set while the open runs the schema step: its failure is shown once the file is closed.
    bool openingSchema_ = false;
};

namespace FileMethods {
// Shows the open-file dialog; the chosen native path, or nothing when cancelled.
std::optional<QString> GetFile(const OpenFileRequest& dialog);
// Gives a created item its rights (an existing item keeps its own); shows
// permissionsFailedMessage() when that fails.
void applyCreatedPermissions(const QString& path, CreatedKind kind);
// The same, with the complaint going to ui.
void applyCreatedPermissions(const QString& path, CreatedKind kind, UserInterface& ui);
// Shows the database error as showDatabaseError does. No caller has a transaction open, so nothing
// is ever rolled back.
void myDatabaseException(const QString& operation, const DatabaseError& error);
} // namespace FileMethods

namespace Utilities {
// The one way a message reaches the user: "~" becomes a line break, one "Okay" button.
void ShowMsg(const QString& message, const QString& explanation = {});
} // namespace Utilities

namespace StringFunctions {
// The closing report of the status log: "<count> written" when count > 0, then the separator.
void EndofExtract(qint64 count);
} // namespace StringFunctions

} // namespace kinloom
