#include "app/App.h"
#include "app/AppFolder.h"
#include "app/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kinloom {

namespace detail {

QString appFolderPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) throw FileError("The platform names no Documents folder");
    return QDir::toNativeSeparators(documents + QLatin1Char('/') +
                                    QLatin1String(App::AppFolderName));
}

QString ensureAppFolder() {
    const QString folder = appFolderPath();
    FileMethods::SetPermissions(folder);
    if (!itemExists(folder)) {
        if (!QDir().mkpath(QDir::fromNativeSeparators(folder)))
            throw FileError("Cannot create the folder " + folder.toStdString());
        FileMethods::ApplyCreatedPermissions(folder, true);
    }
    return folder;
}

bool itemExists(const QString& nativePath) {
    return !nativePath.isEmpty() && QFileInfo::exists(QDir::fromNativeSeparators(nativePath));
}

bool folderExists(const QString& nativePath) {
    return !nativePath.isEmpty() && QFileInfo(QDir::fromNativeSeparators(nativePath)).isDir();
}

} // namespace detail

QString App::GetDefaultFolder() {
    try {
        // The command-line tool has no application folder and must not create one.
        if (!settings_.useOptionsFile) throw FileError("No application folder in this program");
        return detail::ensureAppFolder();
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("GetDefaultFolder error"));
        Quit();
    }
}

QString App::GetOutputtFolder() {
    if (settings_.fixedOutputFolder) {
        const QString& fixed = *settings_.fixedOutputFolder;
        if (!detail::folderExists(fixed))
            throw FileError("The output folder does not exist: " + fixed.toStdString());
        return QDir::toNativeSeparators(fixed);
    }
    try {
        const QString chosen = Options ? Options->OutputFolder : QString();
        // A chosen folder that is gone, or that is now a file, falls back to the default folder.
        if (detail::folderExists(chosen)) return QDir::toNativeSeparators(chosen);
        if (!settings_.useOptionsFile) throw FileError("No output folder");
        return detail::ensureAppFolder();
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("GetOutputFolder error"));
        Quit();
    }
}

void App::GetDBFileLocation() {
    if (!Options->CurrentDatabase.isEmpty()) dbFile = Options->dbFolder;
    while (!dbFile || !detail::itemExists(*dbFile))
        dbFile = AskUser(true);
    const QFileInfo info(QDir::fromNativeSeparators(*dbFile));
    Options->CurrentDatabase = info.fileName();
    Options->dbFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    SaveOptions();
}

QString App::AskUser(bool askFirst) {
    if (askFirst &&
        !YesNoQuit(QStringLiteral("Kinloom Database"),
                   QStringLiteral("Select Open to select an existing database or Quit to exit."),
                   QString(), QStringLiteral("Open"), QStringLiteral("Quit"), QString()))
        Quit();

    // Start where the remembered database lies: its path without its name. The name is removed
    // where it first occurs, in any letter case.
    QString start = Options->dbFolder;
    const QString& name = Options->CurrentDatabase;
    if (!name.isEmpty()) {
        const qsizetype at = start.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0) start.remove(at, name.size());
    }
    if (!start.isEmpty()) start = QDir::toNativeSeparators(QDir::cleanPath(start));

    const auto chosen = FileMethods::GetFile(
        OpenFileRequest{QStringLiteral("Open Kinloom Database"), start, QString(), dbType});
    if (!chosen) throw NoFileChosen();
    if (!detail::itemExists(*chosen)) {
        Utilities::ShowMsg(QStringLiteral("No file.  Shutting down."));
        Quit();
    }
    const QFileInfo info(QDir::fromNativeSeparators(*chosen));
    Options->CurrentDatabase = info.fileName();
    Options->dbFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    SaveOptions();
    return Options->dbFolder;
}

namespace FileMethods {

std::optional<QString> GetFile(const OpenFileRequest& dialog) {
    return App::instance().ui().chooseFile(dialog);
}

void SetPermissions(const std::optional<QString>& item) {
    // Nothing to do before creation: an existing item keeps its rights, and a new one gets them
    // from ApplyCreatedPermissions once it exists (nothing is made world-writable).
    (void)item;
}

void ApplyCreatedPermissions(const QString& path, bool isFolder) {
    using P = QFileDevice::Permission;
    QFileDevice::Permissions rights = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
    if (isFolder) rights |= P::ExeOwner | P::ExeGroup | P::ExeOther;
    if (!QFile::setPermissions(QDir::fromNativeSeparators(path), rights))
        Utilities::ShowMsg(QStringLiteral("Set file Permissions failed"));
}

} // namespace FileMethods

} // namespace kinloom
