#include "app/App.h"
#include "app/AppFolder.h"
#include "app/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace kinloom {

QString App::optionsFilePath() {
    return GetDefaultFolder() + QDir::separator() + QLatin1String(OptionsFileName);
}

void App::CreateOptionsFile() {
    if (!settings_.useOptionsFile) return;
    try {
        const QString folder = GetDefaultFolder();
        if (folder.isEmpty()) {
            Utilities::ShowMsg(QStringLiteral("Options file setup issue"));
            return;
        }
        const QString file = folder + QDir::separator() + QLatin1String(OptionsFileName);
        if (detail::itemExists(file)) return;
        FileMethods::SetPermissions(file);
        SaveOptions();
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Create Options file failed"));
    }
}

void App::LoadOptions() {
    if (!settings_.useOptionsFile) return;
    try {
        const QString path = optionsFilePath();
        if (!detail::itemExists(path)) return;
        QFile file(QDir::fromNativeSeparators(path));
        if (!file.open(QIODevice::ReadOnly))
            throw FileError("Cannot open the options file: " + file.errorString().toStdString());
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        // Line 1, 2 and 3 are the three fields; a line that is missing keeps its field's value.
        // Nothing after the third line is read, and a line longer than any path is a damaged
        // file: a huge file must not stall the start or fill the memory.
        QString* const fields[] = {&Options->CurrentDatabase, &Options->dbFolder,
                                   &Options->OutputFolder};
        for (QString* field : fields) {
            if (in.atEnd()) break;
            QString text = in.readLine(LongestOptionsLine + 1);
            if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
                throw FileError("Cannot read the options file");
            if (text.size() > LongestOptionsLine) throw FileError("An options line is too long");
            *field = std::move(text);
        }
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Error loading KinloomOptions file"));
        Quit();
    }
}

void App::SaveOptions() {
    if (!settings_.useOptionsFile) return;
    try {
        const QString path = optionsFilePath();
        FileMethods::SetPermissions(path);
        const bool existed = detail::itemExists(path);
        // Written aside and put in place whole: a failed save keeps the previous file intact.
        QSaveFile file(QDir::fromNativeSeparators(path));
        if (!file.open(QIODevice::WriteOnly))
            throw FileError("Cannot write the options file: " + file.errorString().toStdString());
        const QString text = Options->CurrentDatabase + nativeEol() + Options->dbFolder +
                             nativeEol() + Options->OutputFolder + nativeEol();
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw FileError("Cannot write the options file: " + file.errorString().toStdString());
        if (!existed) FileMethods::ApplyCreatedPermissions(path, false);
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Save Options failed"));
    }
}

void App::DeleteOptionsFile() {
    if (!settings_.useOptionsFile) return;
    const QString path = optionsFilePath();
    if (!detail::itemExists(path)) return;
    QFile file(QDir::fromNativeSeparators(path));
    if (!file.remove())
        throw FileError("Cannot delete the options file: " + file.errorString().toStdString());
}

} // namespace kinloom
