#include "app/App.h"
#include "app/Workplace.h"

#include <QDir>

namespace kinloom {

QString App::optionsFilePath() {
    return GetDefaultFolder() + QDir::separator() + QLatin1String(OptionsFileName);
}

void App::CreateOptionsFile() {
    try {
        workplace_->createOptions(*this);
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Create Options file failed"));
    }
}

void App::LoadOptions() {
    try {
        workplace_->loadOptions(*this);
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Error loading KinloomOptions file"));
        Quit();
    }
}

void App::SaveOptions() {
    try {
        workplace_->saveOptions(*this);
    } catch (const std::exception&) {
        Utilities::ShowMsg(QStringLiteral("Save Options failed"));
    }
}

void App::DeleteOptionsFile() { workplace_->deleteOptions(*this); }

} // namespace kinloom
