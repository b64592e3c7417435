#include "UiHarness.h"
#include "ui/Main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

const QString kUnhandled = QStringLiteral(
    "An unexpected error has been encountered and the app needs to shut down.  Insure that one of "
    "the files is not open in another app.");

TEST(StartupTest, RunsFromTheEventLoopAfterTheWindowIsShown) {
    ScriptedDesk desk;
    const QString database = desk.makeDatabase();
    desk.ui.queueAnswer(Answer::Action);
    desk.ui.queueFile(database);
    std::optional<bool> running;
    QObject::connect(desk.session.get(), &DesktopSession::startupFinished,
                     [&](bool ok) { running = ok; });

    desk.session->start();
    // Nothing of the sequence runs before the event loop does.
    EXPECT_TRUE(desk.window().isVisible());
    EXPECT_TRUE(desk.ui.questions.empty());
    EXPECT_FALSE(desk.app().hasOptions());

    ASSERT_TRUE(runUntil([&] { return running.has_value(); }));
    EXPECT_TRUE(*running);
    EXPECT_TRUE(desk.app().isConnected());
    EXPECT_FALSE(desk.exitCode);
    EXPECT_EQ(desk.ui.menuBarInstalls, 1);
    const QString notes = desk.notes();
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
    desk.ui.queueFile(std::nullopt);

    EXPECT_FALSE(desk.session->runStartup());
    EXPECT_EQ(desk.exitCode, 1);
    ASSERT_EQ(desk.ui.messages.size(), 1);
    EXPECT_TRUE(desk.ui.messages.front().startsWith(kUnhandled + "\n\n"));
    EXPECT_FALSE(QFileInfo::exists(desk.home.optionsFile()));
    EXPECT_TRUE(desk.app().isClosing());
    // A second request to end (the window closing afterwards) changes nothing.
    desk.window().close();
    EXPECT_EQ(desk.exitCode, 1);
}

TEST(StartupTest, QuitInTheStartQuestionEndsWithoutAMessage) {
    ScriptedDesk desk;
    desk.ui.queueAnswer(Answer::Alternate);
    EXPECT_FALSE(desk.session->runStartup());
    EXPECT_EQ(desk.exitCode, 1);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_TRUE(desk.ui.fileRequests.empty());
}

TEST(StartupTest, ExecutableWithoutADisplaySaysSoInsteadOfAborting) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KINLOOM_DESKTOP_EXE), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit); // not a crash or abort
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("No display found: set DISPLAY or run "
                                                        "under xvfb-run"));
}

} // namespace
} // namespace kinloom::testing
