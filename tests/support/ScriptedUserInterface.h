#pragma once

#include "LineFeeds.h"
#include "core/UserInterface.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

// GoogleTest prints QStrings readably.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kinloom::testing {

// The dialog seam for tests: queue the answers the person would give, read what was shown.
// A dialog with no queued answer fails the test (it would hang a real run) and is answered as
// cancelled.
class ScriptedUserInterface : public UserInterface {
public:
    // --- queue answers
    void queueAnswer(Answer answer) { answers_.push_back(answer); }
    void queueFile(std::optional<QString> path) { files_.push_back(std::move(path)); }
    void queueFolder(std::optional<QString> path) { folders_.push_back(std::move(path)); }

    // --- what was shown
    QStringList messages;            // every message, line breaks as "\n"
    std::vector<Question> questions; // every question asked
    std::vector<OpenFileRequest> fileRequests;
    std::vector<FolderRequest> folderRequests;
    std::vector<Cursor> cursors; // every cursor change, in order
    QStringList titles;
    QStringList footers;
    int redraws = 0;
    int menuBarInstalls = 0;
    int unexpectedDialogs = 0;

    std::optional<Cursor> cursor() const {
        return cursors.empty() ? std::nullopt : std::optional<Cursor>(cursors.back());
    }

    void showMessage(const QString& message, const QString&, MessageKind) override {
        messages << lineFeeds(message);
    }
    Answer ask(const Question& question) override;
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;
    void setCursor(Cursor c) override { cursors.push_back(c); }
    void setWindowTitle(const QString& title) override { titles << title; }
    void setVersionFooter(const QString& text) override { footers << text; }
    void redraw() override { ++redraws; }
    void installMenuBar() override { ++menuBarInstalls; }

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> files_;
    std::deque<std::optional<QString>> folders_;
};

} // namespace kinloom::testing
