#include "app/App.h"
#include "core/Errors.h"
#include "db/CloseUpkeep.h"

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
    : ui_(ui), log_(log), workplace_(std::move(workplace)), schema_(schema) {
    // Without an options file there is nothing to settle at start-up, so such a workplace gives
    // the record from the start and no operation ever meets a missing one.
    options_ = workplace_->startingOptions();
    // A program that names its database hands it in with the record.
    if (options_ && !options_->CurrentDatabase.isEmpty()) dbFile_ = options_->dbFolder;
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

const UserOptions& App::options() const {
    if (!options_) throw std::logic_error("The options are not loaded yet");
    return *options_;
}

UserOptions& App::record() {
    if (!options_) throw std::logic_error("The options are not loaded yet");
    return *options_;
}

bool App::exists() {
    return !liveInstances().empty();
}

const QString& App::Comma() {
    static const QString text = QStringLiteral(",");
    return text;
}

const QString& App::CR() {
    static const QString text = QStringLiteral("\r");
    return text;
}

const QString& App::LF() {
    static const QString text = QStringLiteral("\n");
    return text;
}

void App::InitializeApp() {
    // Quitting when the last window closes belongs to the desktop front end.
    auto options = std::make_unique<UserOptions>();
    // The desktop record starts out naming the application folder.
    if (keepsOptionsFile()) options->dbFolder = GetDefaultFolder();
    options_ = std::move(options);
    dbType_ = FileType{QStringLiteral("database/db"), QStringLiteral("db"), QStringLiteral("db"),
                       QStringLiteral("db")};
    csvType_ = FileType{QStringLiteral("comma separated values/csv"), QStringLiteral("csv"),
                        QStringLiteral("csv"), QStringLiteral("csv")};
}

void App::Event_Open() {
    InitializeApp();
    GetDefaultFolder();
    CreateOptionsFile();
    LoadOptions();
    GetDBFileLocation();
    openAtStartup();
}

bool App::YesNoQuit(const QString& title, const QString& message, const QString& explanation,
                    const QString& actionCaption, const QString& alternateCaption,
                    const QString& cancelCaption) {
    ui_.setCursor(Cursor::PointingHand);
    const Answer answer = ui_.ask(
        Question{title, message, explanation, actionCaption, alternateCaption, cancelCaption});
    if (answer == Answer::Action) return true;
    // Only a shown cancel button quits; without one, "cancel" is the dialog being dismissed.
    if (answer == Answer::Cancel && !cancelCaption.isEmpty()) quit();
    return false;
}

bool App::Event_UnhandledException(const QString& message) {
    quitRequested_ = true;
    showMessage(ui_, kUnhandledText + LF() + LF() + message);
    // The handler of last resort must not fail itself: a file that cannot be deleted (or a folder
    // that cannot be found) only means the next start keeps the old options.
    try {
        DeleteOptionsFile();
    } catch (...) {
    }
    return false;
}

void App::quit() {
    quitRequested_ = true;
    throw ApplicationQuit{};
}

void App::mainWindowClosing() {
    if (closed_) return;
    closed_ = true;
    // A database that can only be read keeps no statistics either.
    if (connected_ && !db_.isReadOnly())
        for (const std::string_view statement : CloseUpkeepStatements)
            dbExecute(
                QString::fromLatin1(statement.data(), static_cast<qsizetype>(statement.size())));
    closing_ = true;
}

std::optional<QString> App::closeNotingUpkeep() {
    if (closed_) return std::nullopt;
    closed_ = true;
    std::optional<std::string> failure;
    if (connected_) failure = runCloseUpkeep(db_);
    closing_ = true;
    if (!failure) return std::nullopt;
    return QString::fromStdString(*failure);
}

App::Ending App::runGuarded(const std::function<void()>& operation) {
    try {
        operation();
        return Ending::Finished;
    } catch (const ApplicationQuit&) {
        return Ending::Quit;
    } catch (const std::exception& error) {
        return guardedFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        return guardedFailure(QStringLiteral("Unknown error"));
    }
}

App::Ending App::guardedFailure(const QString& message) {
    // The handler itself shows a message and touches the options file; an ApplicationQuit raised
    // in there (a folder that vanished) still ends the run the same way.
    try {
        Event_UnhandledException(message);
    } catch (...) {
        quitRequested_ = true;
    }
    return Ending::Failed;
}

} // namespace kinloom
