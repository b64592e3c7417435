/*
 * Replays a recorded export's events in the order they were added: a visitor sends plain text to
 * the status log and routes each message, question and chooser request to the matching interface
 * call.
 */
#include "cli/RecordedOutput.h"

namespace kinloom::cli {

void RecordedOutput::replay(StatusLog& log, UserInterface& ui) const {
    struct Teller {
        StatusLog& log;
        UserInterface& ui;
        void operator()(const QString& text) const { log.append(text); }
        void operator()(const Message& shown) const {
            ui.showMessage(shown.message, shown.explanation, shown.kind);
        }
        void operator()(const Question& question) const { ui.ask(question); }
        void operator()(const OpenFileRequest& request) const { ui.chooseFile(request); }
        void operator()(const FolderRequest& request) const { ui.chooseFolder(request); }
    };
    // A fresh visitor is built for each event; whatever ask or the choosers answer now is dropped,
    // because the recording already answered for the export when it ran.
    for (const Event& event : events_)
        std::visit(Teller{log, ui}, event);
}

} // namespace kinloom::cli
