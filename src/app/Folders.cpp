/*
 * Finds, creates and tests the folders the program works in: the application folder under the
 * platform's Documents folder, made on first need and given the created rights, and checks that a
 * path names an existing item or folder. Paths come in and go out in native form and are turned
 * into Qt's '/' form before each Qt file call. OptionsAndFolders asks its workplace for the
 * default and output folders, and GetDefaultFolder turns any failure into a message and
 * ApplicationQuit.
 */
#include "app/AppFolder.h"
#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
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
    // An empty location would give a relative "Strandwise" path, so it is refused outright.
    if (documents.isEmpty()) throw FileError("The platform names no Documents folder");
    // For a Documents folder "C:/Docs" on Windows this gives "C:\Docs\Strandwise".
    return QDir::toNativeSeparators(documents + QLatin1Char('/') +
                                    QLatin1String(OptionsAndFolders::AppFolderName));
}

QString ensureAppFolder(UserInterface& ui) {
    const QString folder = appFolderPath();
    // Only a missing folder is created and given rights; an existing one keeps the rights it has.
    if (!itemExists(folder)) {
        const QString path = QDir::fromNativeSeparators(folder);
        if (!QDir().mkpath(path)) {
            // Qt does not say why; the same step through the standard library does (and a
            // second try that succeeds is a success).
            std::error_code error;
            // The error_code overload reports instead of throwing, and the UTF-16 path keeps
            // non-ASCII folder names intact.
            std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()),
                                                error);
            if (error)
                throw FileError("Cannot create the folder " + folder.toStdString() + ": " +
                                QString::fromLocal8Bit(error.message()).toStdString());
        }
        // A failure to set the rights only shows a message; the folder is still returned.
        FileMethods::applyCreatedPermissions(folder, CreatedKind::Folder, ui);
    }
    return folder;
}

bool itemExists(const QString& nativePath) {
    // An empty path is false, so an unset folder counts as missing.
    return !nativePath.isEmpty() && QFileInfo::exists(QDir::fromNativeSeparators(nativePath));
}

bool folderExists(const QString& nativePath) {
    // False for a plain file at that path as well as for nothing there.
    return !nativePath.isEmpty() && QFileInfo(QDir::fromNativeSeparators(nativePath)).isDir();
}

} // namespace detail

QString OptionsAndFolders::GetDefaultFolder() {
    try {
        return workplace_->applicationFolder(ui_);
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("GetDefaultFolder error"));
        throw ApplicationQuit{};
    }
}

// Before the record exists an empty path is passed, which folderExists refuses.
QString OptionsAndFolders::GetOutputtFolder() {
    // The workplace tells the user itself when the program must end.
    return workplace_->outputFolder(record_ ? record_->OutputFolder : QString(), ui_);
}

namespace FileMethods {

void applyCreatedPermissions(const QString& path, CreatedKind kind, UserInterface& ui) {
    if (!QFile::setPermissions(QDir::fromNativeSeparators(path), createdRights(kind)))
        showMessage(ui, permissionsFailedMessage());
}

} // namespace FileMethods

} // namespace kinloom
