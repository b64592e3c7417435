#include "app/App.h"
#include "app/AppFolder.h"
#include "app/OptionsFile.h"
#include "app/Workplace.h"

#include <QDir>

namespace kinloom {

QString App::optionsFilePath() {
    return GetDefaultFolder() + QDir::separator() + QLatin1String(OptionsFileName);
}

bool App::keepsOptionsFile() const {
    return workplace_->optionsKept() == OptionsKept::InFile;
}

void App::forgetDatabase() {
    UserOptions& changed = record();
    changed.CurrentDatabase.clear();
    changed.dbFolder.clear();
}

void App::useOutputFolder(const QString& nativePath) {
    record().OutputFolder = nativePath;
    SaveOptions();
}

void App::CreateOptionsFile() {
    if (!keepsOptionsFile()) return;
    try {
        const QString folder = GetDefaultFolder();
        if (folder.isEmpty()) {
            showMessage(ui_, QStringLiteral("Options file setup issue"));
            return;
        }
        if (detail::itemExists(folder + QDir::separator() + QLatin1String(OptionsFileName))) return;
        SaveOptions();
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Create Options file failed"));
    }
}

void App::LoadOptions() {
    if (!keepsOptionsFile()) return;
    try {
        readOptionsFile(optionsFilePath(), *options_);
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Error loading KinloomOptions file"));
        quit();
    }
}

void App::SaveOptions() {
    if (!keepsOptionsFile()) return;
    try {
        writeOptionsFile(optionsFilePath(), *options_, ui_);
    } catch (const std::exception&) {
        showMessage(ui_, QStringLiteral("Save Options failed"));
    }
}

void App::DeleteOptionsFile() {
    if (!keepsOptionsFile()) return;
    removeOptionsFile(optionsFilePath());
}

} // namespace kinloom
