#include "cli/ConsoleUserInterface.h"

#include "cli/ConsoleText.h"

#include <QDir>
#include <QFileInfo>

namespace kinloom::cli {

void ConsoleUserInterface::print(const QString& text, MessageKind kind) {
    // A database message names the program and the file, as the tool's usage errors do.
    QString line;
    if (!database_.isEmpty() && (opening_ || kind == MessageKind::DatabaseError))
        line = QStringLiteral("kinloom-extract: ") + database_ + QStringLiteral(": ");
    const QByteArray utf8 = consoleBytes(line + text) + '\n';
    if (write_) return write_(utf8);
    writeUtf8(errors_, utf8);
}

void ConsoleUserInterface::showMessage(const QString& message, const QString& explanation,
                                       MessageKind kind) {
    messageShown_ = true;
    const QString text =
        explanation.isEmpty() ? message : message + QLatin1Char('\n') + explanation;
    print(opening_ ? oneLine(text) : text, kind);
}

// A database refused while it opens is told on one line, after the program's name and the path:
// a line that only names the file again is left out, and the others are joined.
QString ConsoleUserInterface::oneLine(const QString& text) const {
    const QString path = QDir::toNativeSeparators(QFileInfo(database_).absoluteFilePath());
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != database_ && trimmed != path) kept << trimmed;
    }
    return kept.join(QLatin1Char(' '));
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
