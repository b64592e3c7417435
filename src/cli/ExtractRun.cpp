#include "cli/ExtractRun.h"

#include "app/App.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleUserInterface.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace kinloom::cli {

namespace {
void printTo(std::FILE* stream, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stream);
    std::fflush(stream);
}

int usageFailure(const QString& message) {
    printTo(stderr, QStringLiteral("kinloom-extract: ") + message +
                        QStringLiteral("\nTry kinloom-extract --help.\n"));
    return UsageFailure;
}
} // namespace

int runExtract(const QStringList& arguments) {
    Invocation run;
    try {
        run = parseArguments(arguments);
    } catch (const UsageError& error) {
        return usageFailure(QString::fromStdString(error.what()));
    }
    if (run.help) {
        printTo(stdout, helpText());
        return Success;
    }

    const QFileInfo database(run.database);
    if (!database.exists() || !database.isFile())
        return usageFailure(QStringLiteral("No database file at ") + run.database);
    if (!QDir().mkpath(run.outputFolder))
        return usageFailure(QStringLiteral("Cannot create the output folder ") + run.outputFolder);
    const QString outputFolder = QDir::toNativeSeparators(QFileInfo(run.outputFolder).absoluteFilePath());

    ConsoleUserInterface ui;
    StatusLog log;
    App app(ui, log, AppSettings{false, outputFolder});
    app.Options = std::make_unique<UserOptions>();
    app.Options->OutputFolder = outputFolder;
    app.Options->CurrentDatabase = database.fileName();
    app.Options->dbFolder = QDir::toNativeSeparators(database.absoluteFilePath());
    app.dbFile = app.Options->dbFolder;

    bool opened = false;
    ui.setDatabase(run.database, true);
    if (!app.RunGuarded([&] { opened = app.isConnected = app.OpenDatabase(); }))
        return Failure;
    ui.setDatabase(run.database, false);
    if (!opened) {
        if (!ui.messageShown())
            printTo(stderr, QStringLiteral("kinloom-extract: Unable to open database ") +
                                run.database + QLatin1Char('\n'));
        app.MainWindowClosing();
        return Failure;
    }

    // From here on the status log is the program's output.
    log.subscribe([](const QString& text) { printTo(stdout, text); });
    for (const exports::ExportCommand* command : run.exports) {
        if (!app.RunGuarded([&] { exports::runExport(app, *command); })) {
            app.MainWindowClosing();
            return Failure;
        }
    }
    app.MainWindowClosing();
    return ui.messageShown() ? Failure : Success;
}

} // namespace kinloom::cli
