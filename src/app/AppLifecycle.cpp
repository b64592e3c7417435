#include "app/App.h"
#include "app/YesNoQuit.h"
#include "core/Errors.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kinloom {

namespace {
// Live instances in construction order; the accessor answers the newest. Tests build one App per
// test, so more than one may exist for a moment.
std::vector<App*>& liveInstances() {
    static std::vector<App*> instances;
    return instances;
}

const QString kUnhandledText = QStringLiteral(
    "An unexpected error has been encountered and the app needs to shut down.  Insure that one "
    "of the files is not open in another app.");
} // namespace

App::App(UserInterface& ui, StatusLog& log, std::unique_ptr<Workplace> workplace,
         std::span<const schema::Step> schema)
    : ui_(ui), log_(log), options_(ui, std::move(workplace)), database_(ui, log, options_, schema) {
    liveInstances().push_back(this);
}

App::~App() {
    auto& instances = liveInstances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

App& App::instance() {
    auto& instances = liveInstances();
    if (instances.empty()) throw std::logic_error("The application object does not exist");
    return *instances.back();
}

const QString& App::LF() {
    static const QString text = QStringLiteral("\n");
    return text;
}

void App::InitializeApp() {
    // Quitting when the last window closes belongs to the desktop front end.
    options_.makeRecord();
}

void App::Event_Open() {
    InitializeApp();
    options_.GetDefaultFolder();
    options_.CreateOptionsFile();
    options_.LoadOptions();
    options_.GetDBFileLocation();
    openAtStartup();
}

void App::openAtStartup() {
    while (!database_.OpenDatabase()) {
        database_.logOpenFailure();
        if (YesNoQuit(QStringLiteral("Database Open Issue"),
                      QStringLiteral("Unable to open database.  Do you want to try again?"),
                      QStringLiteral(
                          "The 64-bit Mac requires the database to be located in the Documents "
                          "folder."),
                      QStringLiteral("Yes"), QStringLiteral("Quit"), QString())) {
            // The same file is tried again; only the remembered name is forgotten.
            options_.forgetDatabaseName();
            if (database_.OpenDatabase()) break;
            database_.logOpenFailure();
        } else {
            options_.DeleteOptionsFile();
            quit();
        }
    }
    // The menus come with the first successful open, whichever attempt it was.
    ui_.installMenuBar();
}

bool App::YesNoQuit(const QString& title, const QString& message, const QString& explanation,
                    const QString& actionCaption, const QString& alternateCaption,
                    const QString& cancelCaption) {
    return askYesNoQuit(
        ui_, Question{title, message, explanation, actionCaption, alternateCaption, cancelCaption});
}

void App::quit() {
    throw ApplicationQuit{};
}

bool App::Event_UnhandledException(const QString& message) {
    showMessage(ui_, kUnhandledText + LF() + LF() + message);
    // The handler of last resort must not fail itself: a file that cannot be deleted (or a folder
    // that cannot be found) only means the next start keeps the old options.
    try {
        options_.DeleteOptionsFile();
    } catch (...) {
    }
    return false;
}

App::Ending App::runGuarded(const std::function<void()>& operation) {
    QString failure;
    try {
        operation();
        return Ending::Finished;
    } catch (const ApplicationQuit&) {
        return Ending::Quit;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The handler itself shows a message and touches the options file; an ApplicationQuit raised
    // in there (a folder that vanished) still ends the run the same way.
    try {
        Event_UnhandledException(failure);
    } catch (...) {
    }
    return Ending::Failed;
}

} // namespace kinloom
