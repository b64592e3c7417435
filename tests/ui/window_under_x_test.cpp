// The real window on a virtual X server, driven by real key presses (xdotool): an export chosen
// from its menu with the keyboard, keys pressed while it runs, and what the window shows after.
// Run through run-under-xvfb.sh, which skips it where no X server can be installed.
#include "DatabaseLock.h"
#include "TempHome.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "ui/DesktopSession.h"
#include "ui/Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTextCursor>
#include <QWindow>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kinloom::testing {
namespace {

// Runs xdotool to its end (at most ten seconds); answers whether it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(WindowUnderX, KeysPressedDuringAnExportAreDiscardedAndTheLogShowsItsEnd) {
    TempHome home;
    const QString database = home.makeFolder(QStringLiteral("Documents")) + "/Kinloom.db";
    const ToolResult made =
        runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", database, "--scale", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString output = home.makeFolder(QStringLiteral("export"));
    {
        // The options of an earlier run: start-up opens the database without asking.
        QDir().mkpath(home.appFolder());
        QFile options(home.optionsFile());
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write(("Kinloom.db\n" + QDir::toNativeSeparators(database) + "\n" +
                       QDir::toNativeSeparators(output) + "\n")
                          .toUtf8());
    }

    DesktopSession session;
    std::optional<int> exitCode;
    std::optional<bool> started;
    QObject::connect(&session, &DesktopSession::finished, [&](int code) { exitCode = code; });
    QObject::connect(&session, &DesktopSession::startupFinished, [&](bool ok) { started = ok; });
    session.start();
    ASSERT_TRUE(runUntil([&] { return started.has_value(); }, 30000));
    ASSERT_TRUE(*started);
    Main& window = session.window();
    ASSERT_TRUE(
        runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // Earlier output, more than the log shows at once: following its end is what is tested.
    for (int i = 1; i <= 60; ++i)
        session.log().append(QStringLiteral("earlier line %1\n").arg(i));
    // No window manager runs: give the window the keyboard directly.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(window.winId())}));
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }, 5000));

    // The export waits for this lock; the keys are pressed while it waits.
    DatabaseLock lock(database);
    ASSERT_TRUE(lock.take());
    EventCounter keysDuringCommand(QEvent::KeyPress);
    QProcess keys;
    bool commandSeen = false;
    bool keysDone = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (commandSeen || !window.isRunningCommand()) return;
        commandSeen = true;
        qApp->installEventFilter(&keysDuringCommand);
        // Queued and replayed, these would start 23andMe Relatives and then quit.
        keys.start(QStringLiteral("xdotool"),
                   {"key", "--delay", "80", "alt+f", "Right", "Return", "ctrl+q"});
        // Long enough for the keys to arrive, well inside the connection's 5 s wait.
        QTimer::singleShot(2500, [&] { lock.release(); });
    });
    QObject::connect(&keys, &QProcess::finished, [&] { keysDone = true; });
    watch.start(10);

    // FTDNA > Segments, chosen from the menu with the keyboard.
    ASSERT_TRUE(xdotool({"key", "--delay", "100", "alt+f", "Right", "Right", "Down", "Return"}));
    ASSERT_TRUE(runUntil([&] { return commandSeen && !window.isRunningCommand(); }, 30000));
    watch.stop();
    qApp->removeEventFilter(&keysDuringCommand);
    lock.release();
    // Whatever was still queued had its chance to run as a command.
    pause(1500);

    EXPECT_TRUE(keysDone);
    EXPECT_GE(keysDuringCommand.count, 4) << "the keys did not arrive while the export ran";
    EXPECT_FALSE(exitCode.has_value()) << "a key pressed during the export quit the program";
    const QString notes = window.Notes()->toPlainText();
    EXPECT_EQ(notes.count(QStringLiteral("Writing to ")), 1) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Writing to FTDNA_Segments.csv")));
    EXPECT_TRUE(notes.endsWith(QStringLiteral(" written\n----------\n"))) << notes.toStdString();
    EXPECT_FALSE(QFile::exists(output + "/23andMe_Relatives.csv"));

    // The file is the one the command-line tool writes from the same database.
    const QString cliOutput = home.makeFolder(QStringLiteral("cli"));
    const ToolResult cli = runTool(QStringLiteral(KINLOOM_EXTRACT_EXE),
                                   {"--db", database, "--out", cliOutput, "FTDNA_Segments"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const QByteArray written = readBytes(output + "/FTDNA_Segments.csv");
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(written, readBytes(cliOutput + "/FTDNA_Segments.csv"));

    // The log's last line is in view.
    QPlainTextEdit* log = window.Notes();
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::PreviousBlock); // the hyphens; the very end is an empty line
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    EXPECT_TRUE(log->viewport()->rect().contains(log->cursorRect(end)))
        << "last line at y=" << log->cursorRect(end).y();

    // Once the command is over the keyboard works again: Ctrl+Q quits.
    ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
    EXPECT_TRUE(runUntil([&] { return exitCode.has_value(); }, 10000));
    EXPECT_EQ(exitCode.value_or(-1), 0);
}

} // namespace
} // namespace kinloom::testing
