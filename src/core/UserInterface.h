#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kinloom {

class Connection;

// A file type the dialogs filter by: display name, type and creator codes, extension.
struct FileType {
    QString displayName;
    QString typeCode;
    QString creatorCode;
    QString extension;
};

enum class Cursor { Wait, PointingHand };

// What a message is about. A front end may show a kind its own way: the command-line tool names
// the database before a database error.
enum class MessageKind { Notice, DatabaseError };

// Which button closed a question dialog.
enum class Answer { Action, Alternate, Cancel };

struct Question {
    QString title;
    QString message;
    QString explanation;
    QString actionCaption;    // empty: the platform's default action button
    QString alternateCaption; // empty: no alternate button
    QString cancelCaption;    // empty: no cancel button
};

struct OpenFileRequest {
    QString title;
    QString initialFolder; // native path; may be empty or not exist
    QString suggestedName;
    FileType filter;
};

struct FolderRequest {
    QString title;
    QString initialFolder; // native path; may be empty or not exist
    QString suggestedName;
    FileType filter;
};

// Everything the core asks of the person in front of the program. The desktop front end shows
// real dialogs and its main window; the command-line tool writes to standard error; tests queue
// answers and read what was shown. Nothing in the core shows a dialog any other way.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message with one "Okay" button. The message's line breaks are already native.
    virtual void showMessage(const QString& message, const QString& explanation,
                             MessageKind kind) = 0;
    virtual Answer ask(const Question& question) = 0;
    // The chosen file's native path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(const OpenFileRequest& request) = 0;
    virtual std::optional<QString> chooseFolder(const FolderRequest& request) = 0;

    virtual void setCursor(Cursor cursor) = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void setVersionFooter(const QString& text) = 0;
    // Paints the main window now, without delivering user input, while a command runs.
    virtual void redraw() = 0;
    // Makes the main window's menu bar the application's menu bar (after the first open).
    virtual void installMenuBar() {}
    // Runs work that may hold the connection for seconds (waiting for another program's lock,
    // building indexes) on a connection that nothing watches yet; the desktop front end keeps
    // its window painted meanwhile.
    virtual void whileDatabaseWorks(Connection&, const std::function<void()>& work) { work(); }
};

// A message with one "Okay" button: "~" becomes a line break, and the wait cursor ends.
void showMessage(UserInterface& ui, const QString& message, const QString& explanation = {},
                 MessageKind kind = MessageKind::Notice);
// A database error reads: the operation's name, " Database Error: " and the engine's message.
QString databaseErrorText(const QString& operation, const QString& engineMessage);
// Shows databaseErrorText as a message of the database-error kind.
void showDatabaseError(UserInterface& ui, const QString& operation, const QString& engineMessage);

} // namespace kinloom
