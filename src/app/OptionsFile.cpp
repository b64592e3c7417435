#include "app/OptionsFile.h"

#include "app/App.h"
#include "app/AppFolder.h"
#include "app/Errors.h"
#include "app/UserOptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace kinloom {

void readOptionsFile(const QString& path, UserOptions& options) {
    if (!detail::itemExists(path)) return;
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("Cannot open the options file: " + file.errorString().toStdString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // Line 1, 2 and 3 are the three fields. Nothing after the third line is read, and a line
    // longer than any path is a damaged file: a huge file must not stall the start or fill the
    // memory.
    QString* const fields[] = {&options.CurrentDatabase, &options.dbFolder, &options.OutputFolder};
    for (QString* field : fields) {
        if (in.atEnd()) break;
        QString text = in.readLine(App::LongestOptionsLine + 1);
        if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
            throw FileError("Cannot read the options file");
        if (text.size() > App::LongestOptionsLine) throw FileError("An options line is too long");
        *field = std::move(text);
    }
}

void writeOptionsFile(const QString& path, const UserOptions& options, UserInterface& ui) {
    const bool existed = detail::itemExists(path);
    QSaveFile file(QDir::fromNativeSeparators(path));
    if (!file.open(QIODevice::WriteOnly))
        throw FileError("Cannot write the options file: " + file.errorString().toStdString());
    // Read back with either end of line (QTextStream::readLine), written with the files' own.
    const QString text = options.CurrentDatabase + QChar(kFileEol) + options.dbFolder +
                         QChar(kFileEol) + options.OutputFolder + QChar(kFileEol);
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError("Cannot write the options file: " + file.errorString().toStdString());
    if (!existed) FileMethods::applyCreatedPermissions(path, CreatedKind::File, ui);
}

void removeOptionsFile(const QString& path) {
    if (!detail::itemExists(path)) return;
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.remove())
        throw FileError("Cannot delete the options file: " + file.errorString().toStdString());
}

} // namespace kinloom
