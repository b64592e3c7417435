/*
 * Tests how the desktop program starts and how it reads its arguments. DesktopSession::start shows
 * the window and defers the start-up sequence to the event loop; runStartup runs the sequence at
 * once. Each test queues answers on desk.ui beforehand, and these decide the outcome: a cancelled
 * open or a quit in the start question ends the session with code 1. The real executable is also
 * run as a child process without a display. Finally, desktopRequest is checked directly, sorting
 * arguments into a window, help, version or unknown-option request.
 */
#include "UiHarness.h"
#include "ui/DesktopArguments.h"
#include "ui/Main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// The opening of the message shown when start-up fails unexpectedly; the message continues after a
// blank line.
const QString kUnhandled = QStringLiteral(
    "An unexpected error has been encountered and the app needs to shut down.  Insure that one of "
    "the files is not open in another app.");

TEST(StartupTest, RunsFromTheEventLoopAfterTheWindowIsShown) {
    ScriptedDesk desk;
    const QString database = desk.makeDatabase();
    // Answers are consumed in order: Action answers the start question, then the path answers the
    // open request.
    desk.ui.queueAnswer(Answer::Action);
    desk.ui.queueFile(database);
    std::optional<bool> running;
    QObject::connect(desk.session.get(), &DesktopSession::startupFinished,
                     [&](bool ok) { running = ok; });

    desk.session->start();
    // Nothing of the sequence runs before the event loop does.
    EXPECT_TRUE(desk.window().isVisible());
    EXPECT_TRUE(desk.ui.questions.empty());
    EXPECT_FALSE(QFileInfo::exists(desk.home.appFolder())); // made by the sequence's first step

    // The sequence runs only while the event loop does; runUntil keeps the loop going until
    // startupFinished arrives.
    ASSERT_TRUE(runUntil([&] { return running.has_value(); }));
    EXPECT_TRUE(*running);
    EXPECT_TRUE(desk.app().database().isConnected());
    EXPECT_FALSE(desk.exitCode);
    // The menu bar is installed exactly once during start-up.
    EXPECT_EQ(desk.ui.menuBarInstalls, 1);
    const QString notes = desk.notes();
    // After the first rule of 72 underscores, the log must name the database, then the output
    // folder, and end with the prompt and a rule of ten hyphens.
    const QString rule(72, QLatin1Char('_'));
    const QString afterRule = notes.mid(notes.indexOf(rule) + rule.size());
    EXPECT_TRUE(afterRule.startsWith(QStringLiteral("\nDatabase: ") +
                                     QDir::toNativeSeparators(database) + "\nOutput to: "))
        << afterRule.toStdString();
    EXPECT_TRUE(afterRule.endsWith(QStringLiteral("\nSelect export option from top menu\n"
                                                  "----------\n")));
}

TEST(StartupTest, CancelledOpenDialogEndsThroughTheUnhandledErrorPath) {
    ScriptedDesk desk;
    desk.ui.queueAnswer(Answer::Action);
    // An empty file answer is how a cancelled open dialog comes back.
    desk.ui.queueFile(std::nullopt);

    // runStartup runs the sequence synchronously and answers false when the program is not left
    // running.
    EXPECT_FALSE(desk.session->runStartup());
    EXPECT_EQ(desk.exitCode, 1);
    ASSERT_EQ(desk.ui.messages.size(), 1);
    EXPECT_TRUE(desk.ui.messages.front().startsWith(kUnhandled + "\n\n"));
    // With no database chosen, no options file is written.
    EXPECT_FALSE(QFileInfo::exists(desk.home.optionsFile()));
    EXPECT_TRUE(desk.app().database().isClosing());
    // A second request to end (the window closing afterwards) changes nothing.
    desk.window().close();
    EXPECT_EQ(desk.exitCode, 1);
}

// Alternate is the start question's quit answer: the run ends with code 1, shows no message and
// never requests a file.
TEST(StartupTest, QuitInTheStartQuestionEndsWithoutAMessage) {
    ScriptedDesk desk;
    desk.ui.queueAnswer(Answer::Alternate);
    EXPECT_FALSE(desk.session->runStartup());
    EXPECT_EQ(desk.exitCode, 1);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_TRUE(desk.ui.fileRequests.empty());
}

// The real program without a display: what it answers on its own, before the application object
// (which would abort without a display) exists.
TEST(StartupTest, ExecutableWithoutADisplayAnswersHelpAndPointsToTheCommandLineTool) {
    // With both variables removed, the child finds neither an X display nor a chosen platform
    // plugin. It must still answer help and unknown options, and explain when no display exists.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const struct {
        QStringList arguments;
        int exitCode;
        bool usage;       // the usage on standard output
        const char* said; // on standard error
    } cases[] = {
        {{"--help"}, 0, true, ""},
        {{"-h"}, 0, true, ""},
        {{"-style", "fusion", "--help"}, 0, true, ""},
        {{"--bogus"}, 2, true, "kinloom-db-extract: unknown option --bogus\n"},
        {{"-platform", "offscreen", "-x"}, 2, true, "kinloom-db-extract: unknown option -x\n"},
        {{},
         1,
         false,
         "kinloom-db-extract: No display found (DISPLAY is not set), so the window cannot open.\n"
         "The command-line tool kinloom-extract does the same exports without a window:\n"
         "  kinloom-extract --db Kinloom.db --out FOLDER\n"
         "(kinloom-extract --help lists its options).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KINLOOM_DESKTOP_EXE), c.arguments);
        // A hanging child fails the test after 30 s instead of blocking it.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit); // not a crash or abort
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (c.usage) {
            EXPECT_TRUE(out.startsWith("Usage: kinloom-db-extract [--help | --version]"))
                << out.toStdString();
            EXPECT_TRUE(out.contains("use the command-line tool\nkinloom-extract"));
        } else {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
        // Compared exactly, so an empty expectation means nothing at all was written to standard
        // error.
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString(c.said));
    }
}

// Qt's own options, and their values, are Qt's to read: none of them is refused as unknown.
TEST(StartupTest, QtsOwnOptionsAreLetThroughAndOthersAreNamed) {
    using Kind = DesktopRequest::Kind;
    // Arguments are scanned in order. A Qt option that takes a value consumes it, as "-session
    // 1a2b" and "-title --help" show. The first help, version or unknown option decides the kind:
    // "--version --bogus" gives Version, while "--bogus --help" names --bogus. A value attached to
    // an option that takes none, or a longer spelling such as "--versions", counts as unknown.
    const struct {
        QStringList arguments;
        Kind kind;
        const char* option;
    } cases[] = {
        {{}, Kind::Window, ""},
        {{"Kinloom.db"}, Kind::Window, ""},
        {{"-platform", "offscreen", "--style=fusion", "-reverse", "-session", "1a2b"},
         Kind::Window,
         ""},
        {{"--qwindowgeometry", "800x600", "-display", ":1", "-name", "x", "-widgetcount"},
         Kind::Window,
         ""},
        // A value that looks like an option is still the value.
        {{"-title", "--help"}, Kind::Window, ""},
        {{"--version", "--bogus"}, Kind::Version, ""},
        {{"-reverse", "-h"}, Kind::Help, ""},
        {{"--bogus", "--help"}, Kind::UnknownOption, "--bogus"},
        {{"-reverse=yes"}, Kind::UnknownOption, "-reverse=yes"},
        {{"--versions"}, Kind::UnknownOption, "--versions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Called directly, without starting a process.
        const DesktopRequest request = desktopRequest(c.arguments);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.option, QString(c.option));
    }
}

} // namespace
} // namespace kinloom::testing
