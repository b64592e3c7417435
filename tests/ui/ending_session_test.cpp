// The desktop session ending while the window exports: the export under way stops, drops its
// unfinished file and keeps the earlier one, and the window goes on (the session manager may
// still cancel the end). An export also clears first what killed runs of any export left.
#include "DatabaseLock.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "export/ExportLock.h"
#include "ui/Main.h"

#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTest>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class EndingSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef QT_NO_SESSIONMANAGER
        GTEST_SKIP() << "this Qt is built without session management";
#else
        manager = qApp->findChild<QSessionManager*>();
        if (!manager) GTEST_SKIP() << "the application has no session manager object";
#endif
        const QString database = desk.home.makeFolder(QStringLiteral("Documents")) + "/Kinloom.db";
        const ToolResult made =
            runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", database, "--scale", "1"});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        // Enough segments that the export is still writing when the session ends.
        runSql(database, manySegmentsSql(1000000));
        databasePath = database;
        ASSERT_TRUE(desk.startWith(database));
        output = desk.app().options().GetOutputtFolder();
    }

    void endSession() {
#ifndef QT_NO_SESSIONMANAGER
        emit qApp->commitDataRequest(*manager);
#endif
    }

    ScriptedDesk desk;
    QSessionManager* manager = nullptr;
    QString databasePath;
    QString output;
};

TEST_F(EndingSessionTest, TheExportUnderWayStopsAndKeepsTheEarlierFileAndTheWindowGoesOn) {
    const QString file = output + "/FTDNA_Segments.csv";
    ASSERT_TRUE(writeBytes(file, "the earlier good export\n"));
    // What a killed run of another export left goes; what a live run of one is writing stays.
    ASSERT_TRUE(writeBytes(output + "/MyHeritage_Trees.csv.kinloom-tmp-Stale1", ""));
    ASSERT_TRUE(writeBytes(output + "/Other_ICWs.csv.kinloom-tmp-Live01", ""));
    const exports::ExportLock live(output, "Other_ICWs");

    bool endedWhileWriting = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool writing =
            !QDir(output).entryList({"FTDNA_Segments.csv.kinloom-tmp-*"}, QDir::Files).isEmpty();
        if (!writing || endedWhileWriting) return;
        endedWhileWriting = true;
        endSession();
    });
    watch.start(5);
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    watch.stop();

    ASSERT_TRUE(endedWhileWriting) << "the export ended before its file was seen";
    EXPECT_TRUE(desk.notes().endsWith("Writing to FTDNA_Segments.csv \n"
                                      "FTDNA_Segments.csv not written\n----------\n"))
        << desk.notes().toStdString();
    EXPECT_EQ(readBytes(file), "the earlier good export\n");
    EXPECT_EQ(entries(output),
              QStringList({"FTDNA_Segments.csv", "KinloomOptions.txt",
                           "Other_ICWs.csv.kinloom-lock", "Other_ICWs.csv.kinloom-tmp-Live01"}));
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.messages.join('\n').toStdString();
    EXPECT_FALSE(desk.exitCode);

    // The stop was for that export alone: the next one runs whole.
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    EXPECT_TRUE(desk.notes().endsWith(" written\n----------\n")) << desk.notes().toStdString();
    EXPECT_GT(readBytes(file).count('\n'), 1000000);
    // With no export under way, the session's end changes nothing.
    endSession();
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    EXPECT_TRUE(desk.notes().endsWith(" written\n----------\n"));
}

// A statement that waits (here for another program's lock; a long sort works the same way) is
// cut short by the stop instead of running to its end first.
TEST_F(EndingSessionTest, AWaitingStatementEndsAtTheStop) {
    DatabaseLock lock(databasePath);
    ASSERT_TRUE(lock.take());
    std::optional<bool> runningWhenReleased;
    QTimer::singleShot(300, [&] { endSession(); });
    // Well inside the connection's five seconds of waiting.
    QTimer::singleShot(3000, [&] {
        runningWhenReleased = desk.window().isRunningCommand();
        lock.release();
    });
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    EXPECT_TRUE(desk.notes().endsWith("Writing to FTDNA_Segments.csv \n"
                                      "FTDNA_Segments.csv not written\n----------\n"))
        << desk.notes().toStdString();
    EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.messages.join('\n').toStdString();
    ASSERT_TRUE(runUntil([&] { return runningWhenReleased.has_value(); }, 10000));
    EXPECT_FALSE(*runningWhenReleased) << "the export waited for the lock after the stop";
}

} // namespace
} // namespace kinloom::testing
