#include "app/OptionsFile.h"

#include "app/AppFolder.h"
#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
#include "app/UserOptions.h"
#include "core/Errors.h"
#include "core/LineEnds.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace kinloom {

namespace {
// "<what> the options file <path>: <reason>", the path as the system shows it.
[[noreturn]] void failOptionsFile(const char* what, const QString& path, const QString& reason) {
    throw FileError((QLatin1String(what) + QStringLiteral(" the options file ") +
                     QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason)
                        .toStdString());
}
} // namespace

void readOptionsFile(const QString& path, UserOptions& options) {
    if (!detail::itemExists(path)) return;
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly)) failOptionsFile("Cannot open", path, file.errorString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // Line 1, 2 and 3 are the three fields. Nothing after the third line is read, and a line
    // longer than any path is a damaged file: a huge file must not stall the start or fill the
    // memory.
    QString* const fields[] = {&options.CurrentDatabase, &options.dbFolder, &options.OutputFolder};
    for (QString* field : fields) {
        if (in.atEnd()) break;
        QString text = in.readLine(OptionsAndFolders::LongestOptionsLine + 1);
        if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
            failOptionsFile("Cannot read", path,
                            file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("its text is damaged"));
        if (text.size() > OptionsAndFolders::LongestOptionsLine)
            failOptionsFile("Cannot read", path, QStringLiteral("a line is longer than any path"));
        *field = std::move(text);
    }
}

void writeOptionsFile(const QString& path, const UserOptions& options, UserInterface& ui) {
    const bool existed = detail::itemExists(path);
    QSaveFile file(QDir::fromNativeSeparators(path));
    if (!file.open(QIODevice::WriteOnly)) failOptionsFile("Cannot write", path, file.errorString());
    // Read back with either end of line (QTextStream::readLine), written with the files' own.
    const QString text = options.CurrentDatabase + QChar(kFileEol) + options.dbFolder +
                         QChar(kFileEol) + options.OutputFolder + QChar(kFileEol);
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        failOptionsFile("Cannot write", path, file.errorString());
    if (!existed) FileMethods::applyCreatedPermissions(path, CreatedKind::File, ui);
}

void removeOptionsFile(const QString& path) {
    if (!detail::itemExists(path)) return;
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.remove()) failOptionsFile("Cannot delete", path, file.errorString());
}

} // namespace kinloom
