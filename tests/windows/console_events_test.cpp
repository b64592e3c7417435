// Console control events stop kinloom-extract as SIGINT and SIGTERM do elsewhere: Ctrl-C with
// status 130; Ctrl-Break, a closed console window, logging off and shutting down as SIGTERM
// (143). The export under way drops its unfinished file and the earlier file stays. For the last
// three Windows ends the process as soon as the handlers return, so by then the unfinished file
// must already be gone.
#include "FaultSupport.h"
#include "LineFeeds.h"
#include "TestDatabase.h"
#include "WindowsSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

class ConsoleEvents : public ::testing::Test {
protected:
    // Enough segments that the export is still writing when the event arrives.
    void SetUp() override { writeManySegmentsDatabase(db); }

    TempHome home;
    QString db = native(home.makeFolder(QStringLiteral("data")) + "/Kinloom.db");
};

TEST_F(ConsoleEvents, StopTheRunDropTheUnfinishedFileAndKeepTheEarlierOne) {
    const struct {
        const char* event;
        QStringList options;
        QStringList earlier; // the export's files before the run
        int status;          // -1: ended by the system once the handlers returned
    } cases[] = {
        {"c", {"--jobs", "1"}, {"FTDNA_Segments.csv"}, 130},
        {"break", {"--jobs", "1"}, {"FTDNA_Segments.csv"}, 143},
        {"close", {"--jobs", "1"}, {"FTDNA_Segments.csv"}, -1},
        {"c",
         {"--jobs", "1", "--split-lines", "100000"},
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"},
         130},
        {"close",
         {"--jobs", "1", "--split-lines", "100000"},
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"},
         -1},
        // Exports on threads of their own, each on a connection of its own.
        {"c",
         {"--jobs", "2", "--split-lines", "100000"},
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"},
         130},
        {"break", {"--jobs", "2"}, {"FTDNA_Segments.csv"}, 143},
        {"close", {"--jobs", "2"}, {"FTDNA_Segments.csv"}, -1},
        // Logging off and shutting down end the process as a closed console does.
        {"logoff", {"--jobs", "1"}, {"FTDNA_Segments.csv"}, -1},
        {"shutdown", {"--jobs", "2"}, {"FTDNA_Segments.csv"}, -1},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.event, c.options.join(' ')).toStdString());
        const QString out = native(home.makeFolder(QString("out %1").arg(++run)));
        for (const QString& name : c.earlier)
            writeBytes(out + "\\" + name, "earlier " + name.toUtf8() + "\n");

        QProcess process;
        process.start(QStringLiteral(KINLOOM_CONSOLE_EVENT_PATH),
                      QStringList{c.event, out, "FTDNA_Segments", KINLOOM_EXTRACT_PATH, "--db", db,
                                  "--out", out} +
                          c.options + QStringList{"FTDNA_Segments", "GedMatch_ICWs"});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString printed = lineFeeds(QString::fromUtf8(process.readAllStandardOutput()));
        const QString err = lineFeeds(QString::fromUtf8(process.readAllStandardError()));
        ASSERT_NE(process.exitCode(), 200) << "the export ended before the event was sent";
        ASSERT_NE(process.exitCode(), 201) << err.toStdString();

        // Nothing after the stopped export runs, and what was written of it is gone.
        EXPECT_TRUE(printed.endsWith("FTDNA_Segments.csv not written\n----------\n"))
            << printed.toStdString();
        EXPECT_FALSE(printed.contains("GedMatch_ICWs")) << printed.toStdString();
        EXPECT_EQ(entries(out), c.earlier);
        for (const QString& name : c.earlier)
            EXPECT_EQ(readBytes(out + "\\" + name), "earlier " + name.toUtf8() + "\n");
        if (c.status >= 0) {
            EXPECT_EQ(process.exitCode(), c.status) << err.toStdString();
            EXPECT_TRUE(err.contains("kinloom-extract: stopped by a signal\n"))
                << err.toStdString();
        } else {
            // Windows allows five seconds before it ends the process itself.
            const QRegularExpressionMatch returned =
                QRegularExpression("handlers returned after (\\d+) ms").match(err);
            ASSERT_TRUE(returned.hasMatch()) << err.toStdString();
            EXPECT_LT(returned.captured(1).toInt(), 5000);
        }
    }
}

} // namespace
} // namespace kinloom::testing
