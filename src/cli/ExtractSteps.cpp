#include "cli/ExtractSteps.h"

#include "app/ProgramVersion.h"
#include "cli/ConsoleText.h"
#include "cli/DatabaseLook.h"
#include "cli/SystemNames.h"
#include "cli/ThreadMemory.h"
#include "db/CloseUpkeep.h"
#include "export/ProgramContext.h"
#include "export/StaleFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace kinloom::cli {

namespace {
void printTo(std::FILE* stream, const QString& text) {
    writeUtf8(stream, consoleBytes(text));
}

// Why a database path names no file to open, in the words of the system where it has them.
QString whyNoFile(const QString& path) {
    if (QFileInfo(path).isDir()) return QStringLiteral("Is a directory");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    return QStringLiteral("Not a regular file");
}

int usageFailure(const QString& message) {
    printTo(stderr, QStringLiteral("kinloom-extract: ") + message +
                        QStringLiteral("\nTry kinloom-extract --help.\n"));
    return UsageFailure;
}

exports::FileLayout layoutOf(const Invocation& run) {
    return {run.splitLines, run.byteOrderMark};
}

// One worker per core unless told, never more than there are exports. The threads' memory is
// limited here, before the first thread.
int workersFor(const Invocation& run) {
    const int workers =
        std::min<qsizetype>(run.jobs > 0 ? run.jobs : std::max(1, QThread::idealThreadCount()),
                            static_cast<qsizetype>(run.exports.size()));
    limitThreadMemory(workers);
    return workers;
}
} // namespace

std::variant<Invocation, int> parseStep(const QStringList& arguments,
                                        const std::vector<QByteArray>& givenBytes,
                                        const exports::Catalog& catalog) {
    // A name that Qt does not read as it is would be used as the name of another item.
    for (const QByteArray& given : givenBytes)
        if (!readsBack(given))
            return usageFailure(QStringLiteral("Cannot use the argument ") + shownBytes(given) +
                                QStringLiteral(": it is not valid UTF-8, the encoding this program "
                                               "reads file and folder names in"));
    Invocation run;
    try {
        run = parseArguments(arguments, catalog);
    } catch (const UsageError& error) {
        return usageFailure(QString::fromStdString(error.what()));
    }
    if (run.help) {
        printTo(stdout, helpText(catalog));
        return Success;
    }
    if (run.version) {
        printTo(stdout, versionText(QStringLiteral("kinloom-extract")));
        return Success;
    }
    return run;
}

std::variant<Destination, int> checkStep(const Invocation& run, const exports::Catalog& catalog,
                                         MadeFolder& madeFolder) {
    if (QDir::isRelativePath(run.database) || QDir::isRelativePath(run.outputFolder)) {
        const QByteArray here = currentFolderBytes();
        if (!here.isEmpty() && !readsBack(here))
            return usageFailure(QStringLiteral("The current folder ") + shownBytes(here) +
                                QStringLiteral(" is not valid UTF-8, the encoding this program "
                                               "reads folder names in: give --db and --out as "
                                               "absolute paths"));
    }

    // The database as messages name it: as given, with the system's separators.
    const QString shownDatabase = QDir::toNativeSeparators(run.database);
    const QFileInfo database(run.database);
    if (!database.exists() || !database.isFile()) {
        // Named as the user gave it, with the reason, as other tools report a missing file.
        printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase + QStringLiteral(": ") +
                            whyNoFile(run.database) + QLatin1Char('\n'));
        return UsageFailure;
    }
    // --check and --list look at the database and write nothing.
    if (run.check || run.list) {
        const LookOutput print{[](const QString& text) { printTo(stdout, text); },
                               [](const QString& text) { printTo(stderr, text); }};
        int status = Success;
        if (run.check) status = checkDatabase(run.database, print);
        if (run.list)
            status = std::max(status, listExports(run.database, run.exports, catalog, print));
        return status;
    }
    // A folder that cannot be made (no right, a file in the way) is a file error, like a folder
    // that exists but cannot be written. What is made is taken back when the database is refused.
    if (const auto why = madeFolder.make(run.outputFolder)) {
        madeFolder.takeBack();
        printTo(stderr,
                QStringLiteral("kinloom-extract: Cannot create the output folder ") +
                    QDir::toNativeSeparators(QFileInfo(run.outputFolder).absoluteFilePath()) +
                    QStringLiteral(": ") + *why + QLatin1Char('\n'));
        return Failure;
    }
    return Destination{shownDatabase,
                       QDir::toNativeSeparators(QFileInfo(run.outputFolder).absoluteFilePath())};
}

ExtractSession::ExtractSession(const Invocation& run, Destination destination,
                               const exports::Catalog& catalog)
    : run_(run), destination_(std::move(destination)), catalog_(catalog), workers_(workersFor(run)),
      display_(run.progress, static_cast<int>(run.exports.size())),
      app_(ui_, log_, commandLineWorkplace(destination_.outputFolder, run.database),
           catalog.schema) {
    display_.whenOutputCloses([] { StopSignals::outputClosed(); });
}

std::optional<int> ExtractSession::open(MadeFolder& madeFolder) {
    const QString& shownDatabase = destination_.shownDatabase;
    bool opened = false;
    ui_.setDatabase(shownDatabase, ConsoleUserInterface::DatabaseStage::Opening);
    if (app_.runGuarded([&] { opened = app_.OpenDatabase(); }) != App::Ending::Finished) {
        madeFolder.takeBack();
        return Failure;
    }
    ui_.setDatabase(shownDatabase, ConsoleUserInterface::DatabaseStage::Open);
    if (!opened) {
        madeFolder.takeBack();
        if (!ui_.messageShown())
            printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase +
                                QStringLiteral(": ") +
                                (app_.database().openFailure().isEmpty()
                                     ? QStringLiteral("Unable to open database")
                                     : app_.database().openFailure()) +
                                QLatin1Char('\n'));
        app_.database().closeWithUpkeep();
        return Failure;
    }

    // The log's lines so far are not printed: what a database opened for reading only lacks
    // would go unseen.
    if (app_.db().isReadOnly())
        printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase +
                            QStringLiteral(": note: ") + app_.database().readOnlyReport() +
                            QLatin1Char('\n'));

    // From here on the status log is the program's output, and what the run prints passes the
    // progress display.
    log_.subscribe([this](const QString& text) { display_.writeOut(consoleBytes(text)); });
    ui_.writeErrorsWith([this](const QByteArray& bytes) { display_.writeErr(bytes); });
    stopSignals_.watch(&app_.db());
    return std::nullopt;
}

JobsEnd ExtractSession::run() {
    // What killed runs left in the folder goes first, of every export, not only of those named.
    exports::removeStaleFiles(destination_.outputFolder, catalog_);
    JobsEnd ended = JobsEnd::NotStarted;
    if (workers_ > 1) {
        const JobsPlan plan{
            *app_.dbFile(),
            app_.db().isReadOnly(),
            destination_.outputFolder,
            run_.exports,
            workers_,
            layoutOf(run_),
            log_,
            ui_,
            [this](const std::function<void()>& operation) {
                return app_.runGuarded(operation) == App::Ending::Finished;
            },
            stopSignals_,
            display_,
            [this](Connection& connection) {
                if (const auto failure = runCloseUpkeep(connection))
                    noteUpkeep(QString::fromStdString(*failure));
            },
        };
        ended = runConcurrently(plan);
    }
    if (ended == JobsEnd::NotStarted) ended = runInTurn();
    // Every unfinished file is dropped by now; what follows changes no export.
    stopSignals_.settled();
    return ended;
}

// Runs the exports one after another on the application's connection. MustEnd when the
// application must end (an error nobody handled, already reported).
JobsEnd ExtractSession::runInTurn() {
    for (std::size_t i = 0; i < run_.exports.size(); ++i) {
        const exports::ExportCommand* command = run_.exports[i];
        if (StopSignals::received()) break;
        const int place = static_cast<int>(i) + 1;
        const auto runOne = [&] {
            exports::ExportHooks hooks;
            hooks.stopRequested = [] { return StopSignals::received() != 0; };
            hooks.progress = display_.begin(place, *command);
            exports::ExportContext context =
                exports::contextOf(app_.database().exportPlace(), std::move(hooks), layoutOf(run_));
            exports::runExport(context, *command);
        };
        const App::Ending ending = app_.runGuarded(runOne);
        display_.end(place);
        if (ending != App::Ending::Finished) return JobsEnd::MustEnd;
    }
    return JobsEnd::CarriedOn;
}

// The close-time upkeep runs on every connection that ran exports; it changes no export, so its
// failure is a note and the exit status stays what the exports made it.
void ExtractSession::noteUpkeep(std::optional<QString> failure) {
    if (failure && !upkeepFailure_) upkeepFailure_ = std::move(failure);
}

int ExtractSession::close(JobsEnd ended) {
    display_.finish(); // what follows prints straight out
    stopSignals_.watch(nullptr);
    noteUpkeep(app_.database().closeWithQuietUpkeep());
    if (upkeepFailure_)
        printTo(stderr, QStringLiteral("kinloom-extract: ") + destination_.shownDatabase +
                            QStringLiteral(": note: the database's statistics were not "
                                           "updated at the end (") +
                            *upkeepFailure_ + QStringLiteral("); the exports are not affected\n"));
    if (ended == JobsEnd::MustEnd)
        return StopSignals::received() ? StopSignals::exitStatus() : Failure;
    if (StopSignals::received()) {
        printTo(stderr, QString::fromLatin1(StopSignals::stopMessage()));
        return StopSignals::exitStatus();
    }
    return ui_.messageShown() ? Failure : Success;
}

} // namespace kinloom::cli
