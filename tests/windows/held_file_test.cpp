// An earlier export that another program holds open without letting it be deleted or renamed,
// as spreadsheet programs hold the files they show: the export that would replace it gives one
// message naming the file and the system's reason, the earlier file stays byte for byte, the run
// goes on with the next export, and once the file is closed the next run replaces it.
#include "FaultSupport.h"
#include "WindowsSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

class HeldFileTest : public ::testing::Test {
protected:
    void SetUp() override { writeSampleDatabase(db); }

    ToolResult run(const QStringList& more = {}) {
        return extract(QStringList{"--db", db, "--out", out, "--jobs", "1"} + more +
                       QStringList{"FTDNA_Segments", "GedMatch_ICWs"});
    }
    QString path(const QString& name) const { return out + QLatin1Char('\\') + name; }

    TempHome home;
    QString db = native(home.makeFolder(QStringLiteral("data")) + "/Kinloom.db");
    QString out = native(home.makeFolder(QStringLiteral("exports ü")));
};

TEST_F(HeldFileTest, AWholeFileHeldOpenIsKeptAndTheRunGoesOn) {
    const QString held = path("FTDNA_Segments.csv");
    writeBytes(held, "the earlier export\n");
    HeldFile spreadsheet(held);
    ASSERT_TRUE(spreadsheet.isOpen()) << spreadsheet.error().toStdString();

    const ToolResult blocked = run();
    EXPECT_EQ(blocked.exitCode, 1);
    // One message, naming the file as Windows names it, with the system's reason after it.
    const QString message = "Could not save " + held + ": ";
    EXPECT_EQ(blocked.err.count(message), 1) << blocked.err.toStdString();
    EXPECT_GT(blocked.err.section(message, 1).trimmed().size(), 5) << blocked.err.toStdString();
    EXPECT_TRUE(blocked.out.contains("FTDNA_Segments.csv not written\n----------\n"))
        << blocked.out.toStdString();
    EXPECT_TRUE(blocked.out.contains("Writing to GedMatch_ICWs.csv \n"));
    EXPECT_EQ(readBytes(held), "the earlier export\n");
    EXPECT_EQ(entries(out), (QStringList{"FTDNA_Segments.csv", "GedMatch_ICWs.csv"}));
    EXPECT_GT(expectWellFormedExport(path("GedMatch_ICWs.csv")).size(), 10u);

    spreadsheet.close();
    const ToolResult next = run();
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_GT(expectWellFormedExport(held).size(), 10u);
    EXPECT_EQ(entries(out), (QStringList{"FTDNA_Segments.csv", "GedMatch_ICWs.csv"}));
}

TEST_F(HeldFileTest, APartHeldOpenKeepsEveryEarlierPart) {
    ASSERT_EQ(run().exitCode, 0);
    const qsizetype records = expectWellFormedExport(path("FTDNA_Segments.csv")).size();
    ASSERT_GT(records, 30);
    const QString split = QString::number(records / 3 + 1); // three parts
    QFile::remove(path("FTDNA_Segments.csv"));

    // Earlier parts of a run with more parts than the next one makes: the fourth goes too.
    const QStringList parts = {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv",
                               "FTDNA_Segments_3.csv", "FTDNA_Segments_4.csv"};
    for (const QString& name : parts)
        writeBytes(path(name), "earlier " + name.toUtf8() + "\n");
    for (const char* heldName : {"FTDNA_Segments_1.csv", "FTDNA_Segments_4.csv"}) {
        SCOPED_TRACE(heldName);
        HeldFile spreadsheet(path(heldName));
        ASSERT_TRUE(spreadsheet.isOpen()) << spreadsheet.error().toStdString();
        const ToolResult blocked = run({"--split-lines", split});
        EXPECT_EQ(blocked.exitCode, 1);
        const QString message = "Could not save " + path(heldName) + ": ";
        EXPECT_EQ(blocked.err.count(message), 1) << blocked.err.toStdString();
        EXPECT_EQ(blocked.err.count("Could not"), 1) << blocked.err.toStdString();
        EXPECT_TRUE(blocked.out.contains("FTDNA_Segments.csv not written\n----------\n"))
            << blocked.out.toStdString();
        EXPECT_TRUE(blocked.out.contains("Writing to GedMatch_ICWs.csv \n"));
        QStringList expected = parts;
        expected << "GedMatch_ICWs.csv";
        EXPECT_EQ(entries(out), expected); // no journal, no folder aside, no temporary file
        for (const QString& name : parts)
            EXPECT_EQ(readBytes(path(name)), "earlier " + name.toUtf8() + "\n");
    }

    const ToolResult next = run({"--split-lines", split});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(entries(out), (QStringList{"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv",
                                         "FTDNA_Segments_3.csv", "GedMatch_ICWs.csv"}));
    qsizetype written = 0;
    for (int part = 1; part <= 3; ++part)
        written += expectWellFormedExport(path(QString("FTDNA_Segments_%1.csv").arg(part))).size();
    EXPECT_EQ(written, records);
}

} // namespace
} // namespace kinloom::testing
