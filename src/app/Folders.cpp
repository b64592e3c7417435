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
        return workplace_->applicationFolder();
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("GetDefaultFolder error"));
        Quit();
    }
}

QString App::GetOutputtFolder() {
    return workplace_->outputFolder(*this, Options ? Options->OutputFolder : QString());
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

    const auto chosen = FileMethods::GetFile(OpenFileRequest{
        QStringLiteral("Open Kinloom Database"), databaseChooserFolder(), QString(), dbType});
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

QString App::databaseChooserFolder() const {
    // Where the remembered database lies: its path without its name. The name is removed where
    // it first occurs, in any letter case.
    const QString& name = Options->CurrentDatabase;
    if (!name.isEmpty()) {
        QString start = Options->dbFolder;
        const qsizetype at = start.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0) start.remove(at, name.size());
        if (!start.isEmpty() && detail::folderExists(start))
            return QDir::toNativeSeparators(QDir::cleanPath(start));
    }
    // Open Database forgets the name before it asks: the folder of the database in use then.
    if (dbFile && !dbFile->isEmpty()) {
        const QString folder = QFileInfo(QDir::fromNativeSeparators(*dbFile)).absolutePath();
        if (detail::folderExists(folder)) return QDir::toNativeSeparators(folder);
    }
    // Nothing remembered (a first start): the Documents folder, where the window's notes tell
    // the user to keep the database.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : QDir::toNativeSeparators(documents);
}

namespace FileMethods {

std::optional<QString> GetFile(const OpenFileRequest& dialog) {
    return App::instance().ui().chooseFile(dialog);
}

void ApplyCreatedPermissions(const QString& path, bool isFolder) {
    if (!QFile::setPermissions(QDir::fromNativeSeparators(path), createdRights(isFolder)))
        Utilities::ShowMsg(permissionsFailedMessage());
}

} // namespace FileMethods

} // namespace kinloom
