#pragma once

#include "export/Catalog.h"
#include "ui/StatusLogView.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace kinloom {

class Connection;

class App;
class DatabaseSession;
class MainMenuBar;
class OptionsAndFolders;

// The only window of the program: title line, the status log Notes and the footer labels, with
// the menu bar whose commands it handles. The controls keep their laid-out positions whatever
// the window's size.
class Main : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ContentWidth = 800;
    static constexpr int ContentHeight = 600;

    // The menus and their handlers are made from the catalogue's exports.
    explicit Main(App& app, const exports::Catalog& catalog = exports::catalog(),
                  QWidget* parent = nullptr);
    ~Main() override;

    QLabel* VersionFooter() const { return versionFooter_; }
    QLabel* OSVersion() const { return osVersion_; }
    QFrame* Rectangle1() const { return rectangle1_; }
    QLabel* PageName() const { return pageName_; }
    QLabel* Status() const { return status_; }
    QPlainTextEdit* Notes() const { return notes_; }
    MainMenuBar* mainMenuBar() const { return menuBar_; }
    // The area the controls are laid out in (below the menu bar where it lies inside the window).
    QWidget* content() const { return content_; }

    // Appends to the status log like every writer does, then puts the insertion point at the end
    // so that the newest text is in view.
    void AppendText(const QString& text);
    // Makes the window's menu bar the application's menu bar again (after the first open).
    void installMenuBar();

    // Runs the handler registered for a menu item name at the boundary of App::runGuarded.
    // Answers the handler's own answer; false for a name without handler or a command that ended
    // the application.
    bool dispatch(const QString& itemName);
    QStringList handlerNames() const;

    // Paints what changed (the log's newest text, a resize, an uncovered part) while a command
    // runs on this thread; at most every PaintIntervalMs, so that painting stays a small part of
    // an export's time. User input that arrives meanwhile is discarded.
    void keepPainting();
    static constexpr qint64 PaintIntervalMs = 40;
    // True from the start to the end of a menu command.
    bool isRunningCommand() const { return running_; }
    // Runs work on a connection that no command watches (the one an open has just made, at
    // start-up or in Open Database): the window paints while SQLite works or waits, and a close
    // from outside is ignored, as during a command. Outside a command, input waits for the event
    // loop as usual.
    void whileDatabaseWorks(Connection& connection, const std::function<void()>& work);
    // Before a dialog appears during a command: the log shows everything written so far, and
    // input made before the dialog existed is discarded instead of reaching the dialog.
    void prepareForDialog();

    // Ends the application once: the database session's close with upkeep, then
    // quitRequested(exitCode).
    void endApplication(int exitCode);
    // Stops the export under way, if one is: its stop hook answers true from now on, and a
    // statement it runs ends at once; it drops its unfinished file and the log says it was not
    // written. Without an export under way nothing changes.
    void stopExport();
    // Ends the application from outside the window (a signal): the export under way stops first,
    // and once no command runs, the application ends as endApplication(exitCode) ends it. No
    // command starts meanwhile.
    void endFromOutside(int exitCode);
    static constexpr int EndRetryMs = 50;

    // --- the File menu's commands; each answers true when it handled the command
    bool openDatabaseCommand();
    bool outputLocationCommand();
    bool quitCommand();
    // Every export item runs its catalogue entry.
    bool exportCommand(const exports::ExportCommand& command);

    // The footer text of the Status label.
    static QString statusText();
    // The eighteen lines the status log starts with, each ended by a line break.
    static QString initialNotes();

signals:
    // The application must end with this exit code (0 after Quit, 1 after a fatal path).
    void quitRequested(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using Handler = std::function<bool()>;

    void layOut();
    void opening();
    void showSystemVersion();
    void AddMenuHandlers();
    void appendToLog(const QString& text);
    // After Open Database failed: the title and the footer say that no database is open.
    void showNoDatabase();

    class CommandScope;

    App& app_;
    // What the application lends the window: the options and folders, and the database session.
    OptionsAndFolders& options_;
    DatabaseSession& database_;
    const exports::Catalog catalog_;
    int logSubscription_ = 0;
    bool ending_ = false;
    bool running_ = false;
    bool painting_ = false;
    bool databaseWorking_ = false;
    bool exporting_ = false;  // an export command runs
    bool exportStop_ = false; // ... and was asked to stop
    bool endPending_ = false; // endFromOutside waits for the command to end
    QElapsedTimer lastPaint_;
    std::map<QString, Handler> handlers_;

    QWidget* content_ = nullptr;
    QLabel* versionFooter_ = nullptr;
    QLabel* osVersion_ = nullptr;
    QFrame* rectangle1_ = nullptr;
    QLabel* pageName_ = nullptr;
    QLabel* status_ = nullptr;
    StatusLogView* notes_ = nullptr;
    MainMenuBar* menuBar_ = nullptr;
};

} // namespace kinloom
