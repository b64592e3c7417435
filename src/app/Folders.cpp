#include "app/App.h"
#include "app/AppFolder.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace kinloom {

namespace detail {

QString appFolderPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) throw FileError("The platform names no Documents folder");
    return QDir::toNativeSeparators(documents + QLatin1Char('/') +
                                    QLatin1String(App::AppFolderName));
}

QString ensureAppFolder(UserInterface& ui) {
    const QString folder = appFolderPath();
    if (!itemExists(folder)) {
        const QString path = QDir::fromNativeSeparators(folder);
        if (!QDir().mkpath(path)) {
            // Qt does not say why; the same step through the standard library does (and a
            // second try that succeeds is a success).
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()),
                                                error);
            if (error)
                throw FileError("Cannot create the folder " + folder.toStdString() + ": " +
                                QString::fromLocal8Bit(error.message()).toStdString());
        }
        FileMethods::applyCreatedPermissions(folder, CreatedKind::Folder, ui);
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
        return workplace_->applicationFolder(ui_);
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("GetDefaultFolder error"));
        quit();
    }
}

QString App::GetOutputtFolder() {
    try {
        return workplace_->outputFolder(options_ ? options_->OutputFolder : QString(), ui_);
    } catch (const ApplicationQuit&) {
        quit();
    }
}

void App::GetDBFileLocation() {
    if (!options_->CurrentDatabase.isEmpty()) dbFile_ = options_->dbFolder;
    while (!dbFile_ || !detail::itemExists(*dbFile_))
        dbFile_ = AskUser(FirstQuestion::Ask);
    const QFileInfo info(QDir::fromNativeSeparators(*dbFile_));
    options_->CurrentDatabase = info.fileName();
    options_->dbFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    SaveOptions();
}

QString App::AskUser(FirstQuestion first) {
    if (first == FirstQuestion::Ask &&
        !YesNoQuit(QStringLiteral("Kinloom Database"),
                   QStringLiteral("Select Open to select an existing database or Quit to exit."),
                   QString(), QStringLiteral("Open"), QStringLiteral("Quit"), QString()))
        quit();

    const auto chosen = ui_.chooseFile(OpenFileRequest{
        QStringLiteral("Open Kinloom Database"), databaseChooserFolder(), QString(), dbType_});
    if (!chosen) throw NoFileChosen();
    if (!detail::itemExists(*chosen)) {
        showMessage(ui_, QStringLiteral("No file.  Shutting down."));
        quit();
    }
    const QFileInfo info(QDir::fromNativeSeparators(*chosen));
    options_->CurrentDatabase = info.fileName();
    options_->dbFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    SaveOptions();
    return options_->dbFolder;
}

QString App::databaseChooserFolder() const {
    // Where the remembered database lies: its path without its name. The name is removed where
    // it first occurs, in any letter case.
    const QString& name = options_->CurrentDatabase;
    if (!name.isEmpty()) {
        QString start = options_->dbFolder;
        const qsizetype at = start.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0) start.remove(at, name.size());
        if (!start.isEmpty() && detail::folderExists(start))
            return QDir::toNativeSeparators(QDir::cleanPath(start));
    }
    // Open Database forgets the name before it asks: the folder of the database in use then.
    if (dbFile_ && !dbFile_->isEmpty()) {
        const QString folder = QFileInfo(QDir::fromNativeSeparators(*dbFile_)).absolutePath();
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

void applyCreatedPermissions(const QString& path, CreatedKind kind) {
    applyCreatedPermissions(path, kind, App::instance().ui());
}

void applyCreatedPermissions(const QString& path, CreatedKind kind, UserInterface& ui) {
    if (!QFile::setPermissions(QDir::fromNativeSeparators(path), createdRights(kind)))
        showMessage(ui, permissionsFailedMessage());
}

} // namespace FileMethods

} // namespace kinloom
