/*
 * Each options-file operation of OptionsAndFolders does nothing unless the workplace keeps options
 * in a file; it then builds the path in the application folder and hands the work to the
 * OptionsFile functions. A failed load ends the program, while failed creation or saving only
 * tells the user.
 */
#include "app/AppFolder.h"
#include "app/OptionsAndFolders.h"
#include "app/OptionsFile.h"
#include "core/Errors.h"

#include <QDir>

namespace kinloom {

QString OptionsAndFolders::optionsFilePath() {
    // For the folder "D:\Docs\Strandwise" this is "D:\Docs\Strandwise\KinloomOptions.txt".
    return GetDefaultFolder() + QDir::separator() + QLatin1String(OptionsFileName);
}

bool OptionsAndFolders::keepsOptionsFile() const {
    return workplace_->optionsKept() == OptionsKept::InFile;
}

void OptionsAndFolders::CreateOptionsFile() {
    if (!keepsOptionsFile()) return;
    try {
        const QString folder = GetDefaultFolder();
        if (folder.isEmpty()) {
            showMessage(ui_, QStringLiteral("Options file setup issue"));
            return;
        }
        // An existing file is left as it is, so the options saved by an earlier run are kept.
        if (detail::itemExists(folder + QDir::separator() + QLatin1String(OptionsFileName))) return;
        SaveOptions();
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Create Options file failed"));
    }
}

void OptionsAndFolders::LoadOptions() {
    if (!keepsOptionsFile()) return;
    try {
        // Before makeRecord, changeableRecord throws, and that too ends the program here.
        readOptionsFile(optionsFilePath(), changeableRecord());
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Error loading KinloomOptions file"));
        throw ApplicationQuit{};
    }
}

void OptionsAndFolders::SaveOptions() {
    if (!keepsOptionsFile()) return;
    try {
        writeOptionsFile(optionsFilePath(), record(), ui_);
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Save Options failed"));
    }
}

void OptionsAndFolders::DeleteOptionsFile() {
    if (!keepsOptionsFile()) return;
    // A failed delete is not caught here; its FileError goes to the caller.
    removeOptionsFile(optionsFilePath());
}

} // namespace kinloom
