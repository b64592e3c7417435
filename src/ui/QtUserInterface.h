#pragma once

#include "core/UserInterface.h"

#include <QPointer>

namespace kinloom {

class Main;

// The dialog seam of the desktop program: real Qt dialogs, modal on the main window, the
// application-wide cursor and the main window's title, footer and menu bar.
class QtUserInterface : public UserInterface {
public:
    // The window that dialogs are attached to and whose title and footer change. Until one is
    // attached, dialogs have no owner and the window operations do nothing.
    void attach(Main* window) { window_ = window; }

    void showMessage(const QString& message, const QString& explanation, MessageKind kind) override;
    Answer ask(const Question& question) override;
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;
    void setCursor(Cursor cursor) override;
    void setWindowTitle(const QString& title) override;
    void setVersionFooter(const QString& text) override;
    void redraw() override;
    void installMenuBar() override;
    void whileDatabaseWorks(Connection& connection, const std::function<void()>& work) override;

    // The file dialog's name filter for a file type: "database/db (*.db)".
    static QString nameFilter(const FileType& type);

private:
    void prepareForDialog();

    QPointer<Main> window_;
};

} // namespace kinloom
