#pragma once

#include "app/DatabaseSession.h"
#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
#include "app/Workplace.h"
#include "core/StatusLog.h"
#include "core/UserInterface.h"
#include "db/Schema.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace kinloom {

// The one object that lives for the whole run, at the boundary of every operation: it owns the
// options-and-folders service and the database session and lends them, runs the start-up
// sequence, asks the three-button question, and is the handler of last resort. The newest live
// instance is the one the shared functions (SharedFunctions.h) reach.
class App {
public:
    // The workplace decides where options are kept and where files go (desktop by default); the
    // schema step completes a database with the given steps (the program's own by default).
    App(UserInterface& ui, StatusLog& log,
        std::unique_ptr<Workplace> workplace = desktopWorkplace(),
        std::span<const schema::Step> schema = schema::steps());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The instance created last and still alive; throws std::logic_error when there is none. Only
    // the shared functions use it: everything else is lent what it needs.
    static App& instance();

    // A line feed: the message of the handler of last resort is built with it.
    static const QString& LF();

    UserInterface& ui() { return ui_; }
    StatusLog& log() { return log_; }
    OptionsAndFolders& options() { return options_; }
    DatabaseSession& database() { return database_; }

    // The session's database under the names the programs use on the application object.
    bool OpenDatabase() { return database_.OpenDatabase(); }
    Connection& db() { return database_.db(); }
    const std::optional<QString>& dbFile() const { return options_.dbFile(); }

    // --- the start-up sequence
    void Event_Open(); // ends with the open loop
    void InitializeApp();
    bool YesNoQuit(const QString& title, const QString& message, const QString& explanation,
                   const QString& actionCaption, const QString& alternateCaption,
                   const QString& cancelCaption);
    [[noreturn]] void quit(); // throws ApplicationQuit

    // --- the boundary
    // The handler of last resort: tells the user and deletes the options file (a file that cannot
    // be deleted is passed over); answers false, the error not being handled. The caller ends the
    // application.
    bool Event_UnhandledException(const QString& message);
    // How an operation run at a boundary ended: it finished; it quit (ApplicationQuit: the user or
    // a fatal path asked the application to end); or it failed with an error that nothing handled,
    // which Event_UnhandledException has reported. Only Finished lets the application go on.
    enum class Ending { Finished, Quit, Failed };
    // Runs one operation at a boundary (start-up, a menu command, a command-line run).
    Ending runGuarded(const std::function<void()>& operation);

private:
    void openAtStartup(); // the retry loop that ends the start-up sequence

    UserInterface& ui_;
    StatusLog& log_;
    OptionsAndFolders options_;
    DatabaseSession database_; // lent options_, so made after it and gone before it
};

} // namespace kinloom
