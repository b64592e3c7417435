#include "cli/ExtractRun.h"

#include "app/App.h"
#include "app/ProgramVersion.h"
#include "cli/CommandLine.h"
#include "cli/ConcurrentExports.h"
#include "cli/ConsoleText.h"
#include "cli/ConsoleUserInterface.h"
#include "cli/DatabaseLook.h"
#include "cli/MadeFolder.h"
#include "cli/ProgressDisplay.h"
#include "cli/StopSignals.h"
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

// Runs the exports one after another on the application's connection. MustEnd when the
// application must end (an error nobody handled, already reported).
JobsEnd runInTurn(App& app, const Invocation& run, ProgressDisplay& display) {
    for (std::size_t i = 0; i < run.exports.size(); ++i) {
        const exports::ExportCommand* command = run.exports[i];
        if (StopSignals::received()) break;
        const int place = static_cast<int>(i) + 1;
        const auto runOne = [&] {
            exports::ExportHooks hooks;
            hooks.stopRequested = [] { return StopSignals::received() != 0; };
            hooks.progress = display.begin(place, *command);
            exports::ExportContext context =
                exports::contextOf(app.database().exportPlace(), std::move(hooks), layoutOf(run));
            exports::runExport(context, *command);
        };
        const App::Ending ending = app.runGuarded(runOne);
        display.end(place);
        if (ending != App::Ending::Finished) return JobsEnd::MustEnd;
    }
    return JobsEnd::CarriedOn;
}
} // namespace

int runExtract(const QStringList& arguments, const std::vector<QByteArray>& givenBytes,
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
    MadeFolder madeFolder;
    if (const auto why = madeFolder.make(run.outputFolder)) {
        madeFolder.takeBack();
        printTo(stderr,
                QStringLiteral("kinloom-extract: Cannot create the output folder ") +
                    QDir::toNativeSeparators(QFileInfo(run.outputFolder).absoluteFilePath()) +
                    QStringLiteral(": ") + *why + QLatin1Char('\n'));
        return Failure;
    }
    const QString outputFolder =
        QDir::toNativeSeparators(QFileInfo(run.outputFolder).absoluteFilePath());

    const int workers =
        std::min<qsizetype>(run.jobs > 0 ? run.jobs : std::max(1, QThread::idealThreadCount()),
                            static_cast<qsizetype>(run.exports.size()));
    limitThreadMemory(workers); // before the first thread

    // Made before everything that may print through it, so that it outlives them.
    ProgressDisplay display(run.progress, static_cast<int>(run.exports.size()));
    StopSignals stopSignals;
    display.whenOutputCloses([] { StopSignals::outputClosed(); });
    ConsoleUserInterface ui;
    StatusLog log;
    App app(ui, log, commandLineWorkplace(outputFolder, run.database), catalog.schema);

    bool opened = false;
    ui.setDatabase(shownDatabase, ConsoleUserInterface::DatabaseStage::Opening);
    if (app.runGuarded([&] { opened = app.OpenDatabase(); }) != App::Ending::Finished) {
        madeFolder.takeBack();
        return Failure;
    }
    ui.setDatabase(shownDatabase, ConsoleUserInterface::DatabaseStage::Open);
    if (!opened) {
        madeFolder.takeBack();
        if (!ui.messageShown())
            printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase +
                                QStringLiteral(": ") +
                                (app.database().openFailure().isEmpty()
                                     ? QStringLiteral("Unable to open database")
                                     : app.database().openFailure()) +
                                QLatin1Char('\n'));
        app.database().closeWithUpkeep();
        return Failure;
    }

    // The log's lines so far are not printed: what a database opened for reading only lacks
    // would go unseen.
    if (app.db().isReadOnly())
        printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase +
                            QStringLiteral(": note: ") + app.database().readOnlyReport() +
                            QLatin1Char('\n'));

    // From here on the status log is the program's output, and what the run prints passes the
    // progress display.
    log.subscribe([&display](const QString& text) { display.writeOut(consoleBytes(text)); });
    ui.writeErrorsWith([&display](const QByteArray& bytes) { display.writeErr(bytes); });
    stopSignals.watch(&app.db());
    // The close-time upkeep runs on every connection that ran exports; it changes no export, so
    // its failure is a note and the exit status stays what the exports made it. The first
    // failure is told, so that the note is the same whichever connections ran the queries.
    std::optional<QString> upkeepFailure;
    const auto noteUpkeep = [&](std::optional<QString> failure) {
        if (failure && !upkeepFailure) upkeepFailure = std::move(failure);
    };
    const auto close = [&] {
        display.finish(); // what follows prints straight out
        stopSignals.watch(nullptr);
        noteUpkeep(app.database().closeWithQuietUpkeep());
        if (upkeepFailure)
            printTo(stderr, QStringLiteral("kinloom-extract: ") + shownDatabase +
                                QStringLiteral(": note: the database's statistics were not "
                                               "updated at the end (") +
                                *upkeepFailure +
                                QStringLiteral("); the exports are not affected\n"));
    };
    // What killed runs left in the folder goes first, of every export, not only of those named.
    exports::removeStaleFiles(outputFolder, catalog);
    JobsEnd ended = JobsEnd::NotStarted;
    if (workers > 1)
        ended = runConcurrently(app, outputFolder, stopSignals, display, run.exports, workers,
                                layoutOf(run), [&](Connection& connection) {
                                    if (const auto failure = runCloseUpkeep(connection))
                                        noteUpkeep(QString::fromStdString(*failure));
                                });
    if (ended == JobsEnd::NotStarted) ended = runInTurn(app, run, display);
    // Every unfinished file is dropped by now; what follows changes no export.
    stopSignals.settled();
    close();
    if (ended == JobsEnd::MustEnd)
        return StopSignals::received() ? StopSignals::exitStatus() : Failure;
    if (StopSignals::received()) {
        printTo(stderr, QString::fromLatin1(StopSignals::stopMessage()));
        return StopSignals::exitStatus();
    }
    return ui.messageShown() ? Failure : Success;
}

} // namespace kinloom::cli
