#include "cli/ConsoleUserInterface.h"

#include "app/App.h"

namespace kinloom::cli {

void ConsoleUserInterface::print(const QString& text) {
    // A database message names the program and the file, as the tool's usage errors do.
    QString line;
    if (!database_.isEmpty() &&
        (opening_ || text.contains(QLatin1String(FileMethods::DatabaseErrorInfix))))
        line = QStringLiteral("kinloom-extract: ") + database_ + QStringLiteral(": ");
    const QByteArray utf8 = (line + text).toUtf8() + '\n';
    if (write_) return write_(utf8);
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), errors_);
    std::fflush(errors_);
}

void ConsoleUserInterface::showMessage(const QString& message, const QString& explanation) {
    messageShown_ = true;
    print(explanation.isEmpty() ? message : message + QLatin1Char('\n') + explanation);
}

Answer ConsoleUserInterface::ask(const Question& question) {
    print(question.message + QStringLiteral(" (answered: ") +
          (question.alternateCaption.isEmpty() ? QStringLiteral("no") : question.alternateCaption) +
          QLatin1Char(')'));
    return Answer::Alternate;
}

std::optional<QString> ConsoleUserInterface::chooseFile(const OpenFileRequest& request) {
    print(request.title + QStringLiteral(": no file can be chosen from the command line"));
    return std::nullopt;
}

std::optional<QString> ConsoleUserInterface::chooseFolder(const FolderRequest& request) {
    print(request.title + QStringLiteral(": no folder can be chosen from the command line"));
    return std::nullopt;
}

} // namespace kinloom::cli
