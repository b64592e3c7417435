#pragma once

#include "core/StatusLog.h"
#include "core/UserInterface.h"

#include <variant>
#include <vector>

namespace kinloom::cli {

// What one export said while it ran beside others: its status-log text and its messages, in the
// order it said them, kept to be told later in the order the exports run one after another.
class RecordedOutput {
public:
    struct Message {
        QString message;
        QString explanation;
        MessageKind kind;
    };
    using Event = std::variant<QString, Message, Question, OpenFileRequest, FolderRequest>;

    void add(Event event) { events_.push_back(std::move(event)); }
    std::size_t size() const { return events_.size(); }
    // Forgets everything said after the first `count` events.
    void truncate(std::size_t count) { events_.resize(std::min(count, events_.size())); }
    // Tells everything again, in order: the log text to `log`, the rest to `ui`.
    void replay(StatusLog& log, UserInterface& ui) const;

private:
    std::vector<Event> events_;
};

// The dialog seam of an export that runs beside others: it records what it is asked to show and
// answers as the command-line tool does (questions with their alternate button, choosers
// cancelled), so the real interface shows it all later, in order.
class RecordingUserInterface : public UserInterface {
public:
    explicit RecordingUserInterface(RecordedOutput& output) : output_(output) {}

    void showMessage(const QString& message, const QString& explanation,
                     MessageKind kind) override {
        output_.add(RecordedOutput::Message{message, explanation, kind});
    }
    Answer ask(const Question& question) override {
        output_.add(question);
        return Answer::Alternate;
    }
    std::optional<QString> chooseFile(const OpenFileRequest& request) override {
        output_.add(request);
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const FolderRequest& request) override {
        output_.add(request);
        return std::nullopt;
    }
    void setCursor(Cursor) override {}
    void setWindowTitle(const QString&) override {}
    void setVersionFooter(const QString&) override {}
    void redraw() override {}

private:
    RecordedOutput& output_;
};

} // namespace kinloom::cli
