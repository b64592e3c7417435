#pragma once

#include "core/UserInterface.h"

#include <QByteArray>
#include <cstdio>
#include <functional>

namespace kinloom::cli {

// The command-line face of the dialog seam: messages go to standard error, questions are
// answered with their alternate button ("Quit"), file and folder choosers are cancelled. Nobody
// sits at a script to answer them.
class ConsoleUserInterface : public UserInterface {
public:
    explicit ConsoleUserInterface(std::FILE* errors = stderr) : errors_(errors) {}

    bool messageShown() const { return messageShown_; }
    // From now on messages go through this instead (a progress display erases itself first).
    void writeErrorsWith(std::function<void(const QByteArray&)> write) {
        write_ = std::move(write);
    }
    // The database the run works on. Messages about it start with the program's name and the
    // file's path: everything shown while it opens, and every database error after.
    enum class DatabaseStage { Opening, Open };
    void setDatabase(const QString& path, DatabaseStage stage) {
        database_ = path;
        opening_ = stage == DatabaseStage::Opening;
    }

    void showMessage(const QString& message, const QString& explanation, MessageKind kind) override;
    Answer ask(const Question& question) override;
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;
    void setCursor(Cursor) override {}
    void setWindowTitle(const QString&) override {}
    void setVersionFooter(const QString&) override {}
    void redraw() override { std::fflush(stdout); }

private:
    void print(const QString& text, MessageKind kind = MessageKind::Notice);
    QString oneLine(const QString& text) const;
    std::FILE* errors_;
    std::function<void(const QByteArray&)> write_;
    QString database_;
    bool opening_ = false;
    bool messageShown_ = false;
};

} // namespace kinloom::cli
