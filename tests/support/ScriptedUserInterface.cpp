/*
 * Answers each dialog from queues filled in advance, first recording the request for the test to
 * inspect; when a queue is empty it counts an unexpected dialog, fails the test and answers as
 * cancelled.
 */
#include "ScriptedUserInterface.h"

#include <gtest/gtest.h>

namespace kinloom::testing {

Answer ScriptedUserInterface::ask(const Question& question) {
    // Recorded before the queue is checked, so an unexpected question still shows in questions.
    questions.push_back(question);
    if (answers_.empty()) {
        ++unexpectedDialogs;
        ADD_FAILURE() << "Unexpected question: " << question.message.toStdString();
        return Answer::Cancel;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<QString> ScriptedUserInterface::chooseFile(const OpenFileRequest& request) {
    fileRequests.push_back(request);
    if (files_.empty()) {
        ++unexpectedDialogs;
        ADD_FAILURE() << "Unexpected open-file dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    // A queued nullopt plays a person cancelling, with no failure added.
    auto path = files_.front();
    files_.pop_front();
    return path;
}

std::optional<QString> ScriptedUserInterface::chooseFolder(const FolderRequest& request) {
    folderRequests.push_back(request);
    if (folders_.empty()) {
        ++unexpectedDialogs;
        ADD_FAILURE() << "Unexpected folder dialog: " << request.title.toStdString();
        return std::nullopt;
    }
    auto path = folders_.front();
    folders_.pop_front();
    return path;
}

} // namespace kinloom::testing
