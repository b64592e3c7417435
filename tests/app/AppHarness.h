#pragma once

#include "LineFeeds.h"
#include "ScriptedUserInterface.h"
#include "TempHome.h"
#include "app/App.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kinloom::testing {

// The scripted dialogs, plus a hook that runs when a message is shown (to change the world
// between two attempts of the start-up loop).
class HookedUserInterface : public ScriptedUserInterface {
public:
    std::function<void(const QString&)> onMessage;

    void showMessage(const QString& message, const QString& explanation,
                     MessageKind kind) override {
        ScriptedUserInterface::showMessage(message, explanation, kind);
        if (onMessage) onMessage(message);
    }
};

// One application object in a temporary home, with scripted dialogs and the status log collected
// as text.
struct AppHarness {
    explicit AppHarness(std::unique_ptr<Workplace> workplace = desktopWorkplace()) {
        log.subscribe([this](const QString& text) { logText += lineFeeds(text); });
        app = std::make_unique<App>(ui, log, std::move(workplace));
    }

    OptionsAndFolders& options() { return app->options(); }
    DatabaseSession& database() { return app->database(); }

    // The folder and record of a started application, without the start-up dialogs.
    App& initialized() {
        app->InitializeApp();
        started = true;
        return *app;
    }

    // A database file in a folder whose name has blanks and non-ASCII letters.
    QString databasePath(const QString& name = QStringLiteral("Kinloom.db")) const {
        return home.makeFolder(QStringLiteral("Genealogy data ü")) + QLatin1Char('/') + name;
    }

    // The file the next OpenDatabase connects to, chosen in the open-file dialog as the Open
    // Database command has it chosen (the options record then names it, and is saved).
    void choose(const QString& path) {
        if (!started) initialized();
        ui.queueFile(path);
        options().chooseDatabase();
    }

    // Connects the application to the file: chosen, then OpenDatabase.
    bool open(const QString& path) {
        choose(path);
        return database().OpenDatabase();
    }

    TempHome home; // first: everything below lives in it
    HookedUserInterface ui;
    StatusLog log;
    QString logText;
    std::unique_ptr<App> app;
    bool started = false; // initialized() ran
};

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

} // namespace kinloom::testing
