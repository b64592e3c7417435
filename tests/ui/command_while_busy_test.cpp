#include "DatabaseLock.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "ui/Main.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kinloom::testing {
namespace {

class CommandWhileBusyTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = desk.home.makeFolder(QStringLiteral("Documents")) + "/Kinloom.db";
        const ToolResult made =
            runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", database, "--scale", "1"});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        ASSERT_TRUE(desk.startWith(database));
        desk.window().show();
        desk.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window()));
    }

    ScriptedDesk desk;
    QString database;
};

TEST_F(CommandWhileBusyTest, LockWaitKeepsPaintingAndDiscardsKeysPressedMeanwhile) {
    Main& window = desk.window();
    DatabaseLock lock(database);
    ASSERT_TRUE(lock.take());

    // These run from the event loop only if the window keeps handling events during the wait.
    EventCounter paints(QEvent::Paint);
    bool resizedWhileRunning = false;
    bool paintedWhileRunning = false;
    QTimer::singleShot(100, [&] {
        resizedWhileRunning = window.isRunningCommand();
        window.content()->installEventFilter(&paints);
        window.resize(window.width() + 40, window.height() + 30);
        // Ctrl+Q would quit, Alt+F would open the File menu.
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(window.Notes(), Qt::Key_F, Qt::AltModifier);
    });
    QTimer::singleShot(400, [&] {
        paintedWhileRunning = window.isRunningCommand() && paints.count > 0;
        lock.release();
    });
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    window.content()->removeEventFilter(&paints);

    EXPECT_TRUE(resizedWhileRunning);
    EXPECT_TRUE(paintedWhileRunning);
    // The export waited for the lock and finished once it was gone.
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.messages.join('\n').toStdString();
    EXPECT_FALSE(
        readBytes(desk.app().options().GetOutputtFolder() + "/FTDNA_Segments.csv").isEmpty());
    EXPECT_TRUE(desk.notes().endsWith(QStringLiteral(" written\n----------\n")));
    // The keys ran nothing, during the command or after it.
    QTest::qWait(200);
    EXPECT_FALSE(desk.exitCode);
    EXPECT_FALSE(window.isRunningCommand());

    // Idle again, the same Ctrl+Q quits.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(desk.exitCode, 0);
}

TEST_F(CommandWhileBusyTest, ALockHeldPastTheTimeoutStillFailsAsDatabaseLocked) {
    DatabaseLock lock(database);
    ASSERT_TRUE(lock.take());
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    ASSERT_EQ(desk.ui.messages.size(), 1);
    EXPECT_EQ(desk.ui.messages.front(),
              QStringLiteral("App.GetData Database Error: database is locked"));
    EXPECT_FALSE(desk.exitCode);
}

} // namespace
} // namespace kinloom::testing
