// Export files written in parts: where a part ends, what is put in place, and what is removed.
#include "ExportFixture.h"
#include "export/PartFiles.h"

namespace kinloom::testing {
namespace {

const QByteArray kSegmentsHeader =
    "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n";

// FTDNA segment rows K1..Kn, each one line.
QString segmentRows(int n) {
    return "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome) with recursive n(i) as (select 1 "
           "union all select i + 1 from n where i < " +
           QString::number(n) + ") select 'K' || i, 'M', 1 from n;";
}

QByteArray segmentLine(int i) {
    return "K" + QByteArray::number(i) + ",M,1,0,0,0.0,0\n";
}

// An FTDNA tree of `lines` persons: the base person and a line of mothers (numbers 1, 3, 7...).
QString tree(const QString& key, int lines) {
    QString sql = "insert into KLTree (matchID, source) values ('" + key + "', 'FTDNA');";
    for (int i = 0; i < lines; ++i)
        sql += QString("insert into KLIndividual (matchid, personId, motherId, given) values "
                       "('%1', '%1-%2', %3, 'G');")
                   .arg(key)
                   .arg(i)
                   .arg(i + 1 < lines ? QString("'%1-%2'").arg(key).arg(i + 1) : QString("''"));
    return sql;
}

class SplitParts : public ExportFixture {
protected:
    // Runs one export with parts of at most `limit` records; the stop hook answers true after
    // `rowsBeforeStop` rows when given.
    void runSplit(const char* item, qint64 limit, std::optional<int> rowsBeforeStop = {}) {
        logText.clear();
        exports::ExportHooks hooks;
        int asked = 0;
        if (rowsBeforeStop) hooks.stopRequested = [&] { return asked++ > *rowsBeforeStop; };
        exports::ExportContext context =
            exports::contextOf(app->database().exportPlace(), std::move(hooks));
        context.layout.splitLines = limit;
        exports::runExport(context, *exports::findExport(item));
    }

    // Every record line of the parts after their headers, in part order.
    QByteArray joinedParts(const QString& stem, int parts, const QByteArray& header) {
        QByteArray joined;
        for (int i = 1; i <= parts; ++i) {
            const QByteArray part = readFile(stem + "_" + QString::number(i) + ".csv");
            EXPECT_TRUE(part.startsWith(header)) << i;
            joined += part.mid(header.size());
        }
        return joined;
    }
};

TEST_F(SplitParts, AFileOfAtMostTheLimitIsWrittenWholeAndOneMoreRecordSplitsIt) {
    fill(segmentRows(5));
    open();
    run("FTDNASegments");
    const QByteArray whole = readFile("FTDNA_Segments.csv");
    const QString wholeLog = logText;
    QFile::remove(filePath("FTDNA_Segments.csv"));

    const struct {
        qint64 limit;
        QStringList files;
    } cases[] = {
        {5, {"FTDNA_Segments.csv"}},
        {100, {"FTDNA_Segments.csv"}},
        {4, {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}},
        {2, {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv", "FTDNA_Segments_3.csv"}},
        {1,
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv", "FTDNA_Segments_3.csv",
          "FTDNA_Segments_4.csv", "FTDNA_Segments_5.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        for (const QString& file : filesInOutput())
            QFile::remove(filePath(file));
        runSplit("FTDNASegments", c.limit);
        EXPECT_EQ(filesInOutput(), c.files);
        if (c.files.size() == 1) {
            EXPECT_EQ(readFile("FTDNA_Segments.csv"), whole);
            EXPECT_EQ(logText, wholeLog);
            continue;
        }
        EXPECT_EQ(kSegmentsHeader + joinedParts("FTDNA_Segments", c.files.size(), kSegmentsHeader),
                  whole);
        const int parts = static_cast<int>(c.files.size());
        QString expectedLog = "Writing to FTDNA_Segments.csv \n";
        for (int i = 1; i <= parts; ++i) {
            const qint64 records = i < parts ? c.limit : 5 - c.limit * (parts - 1);
            expectedLog += QString("Wrote FTDNA_Segments_%1.csv (%2 %3)\n")
                               .arg(i)
                               .arg(records)
                               .arg(records == 1 ? "record" : "records");
        }
        EXPECT_EQ(logText, expectedLog + "5 written\n----------\n");
    }
}

TEST_F(SplitParts, AQuotedLineBreakDoesNotEndARecord) {
    fill(segmentRows(3) + "update FTDNA_Chromo2 set eKit1 = 'Farm near Oslo' || char(10) || "
                          "'Norway' where eKit1 = 'K2';");
    open();
    runSplit("FTDNASegments", 2);
    EXPECT_EQ(filesInOutput(), QStringList({"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}));
    EXPECT_EQ(readFile("FTDNA_Segments_1.csv"),
              kSegmentsHeader + segmentLine(1) + "\"Farm near Oslo\nNorway\",M,1,0,0,0.0,0\n");
    EXPECT_EQ(readFile("FTDNA_Segments_2.csv"), kSegmentsHeader + segmentLine(3));
    EXPECT_EQ(exports::countRecords("a,\"b\n\"\"c\n\",d\ne\n"), 2);
}

TEST_F(SplitParts, TheLinesOfOneTreeStayInOnePart) {
    // Trees of 2, 3, 1 and 5 lines in parts of at most 4: the second tree does not fit beside
    // the first, the third joins it, and the fourth, larger than a part, has one of its own.
    fill(tree("T1", 2) + tree("T2", 3) + tree("T3", 1) + tree("T4", 5));
    open();
    run("FTDNATrees");
    const QByteArray whole = readFile("FTDNA_Trees.csv");
    const QByteArray header = whole.left(whole.indexOf('\n') + 1);
    runSplit("FTDNATrees", 4);
    EXPECT_EQ(filesInOutput(),
              QStringList({"FTDNA_Trees_1.csv", "FTDNA_Trees_2.csv", "FTDNA_Trees_3.csv"}));
    const auto keys = [&](const QString& name) {
        QStringList found;
        for (const QByteArray& line : readFile(name).mid(header.size()).split('\n'))
            if (!line.isEmpty()) found << QString::fromUtf8(line.left(line.indexOf(',')));
        return found;
    };
    EXPECT_EQ(keys("FTDNA_Trees_1.csv"), QStringList({"T1", "T1"}));
    EXPECT_EQ(keys("FTDNA_Trees_2.csv"), QStringList({"T2", "T2", "T2", "T3"}));
    EXPECT_EQ(keys("FTDNA_Trees_3.csv"), QStringList({"T4", "T4", "T4", "T4", "T4"}));
    EXPECT_EQ(header + joinedParts("FTDNA_Trees", 3, header), whole);
    EXPECT_TRUE(logText.endsWith("\nWrote FTDNA_Trees_1.csv (2 records)\n"
                                 "Wrote FTDNA_Trees_2.csv (4 records)\n"
                                 "Wrote FTDNA_Trees_3.csv (5 records)\n4 written\n----------\n"))
        << logText.toStdString();
}

TEST_F(SplitParts, TheCopiedTreeLinesOfOneMatchStayTogetherInTableOrder) {
    // One line per table row, in the table's order; a key that comes back later is a run of its
    // own. Parts of at most 4: the run of three B does not fit beside the two A, the lone A
    // joins it, and the run of five D, longer than a part, has one of its own.
    const QStringList keys = {"A", "A", "B", "B", "B", "A", "C", "D", "D", "D", "D", "D", "E", "E"};
    QString sql;
    for (qsizetype i = 0; i < keys.size(); ++i)
        sql += QString("insert into Ancestry_matchTrees (matchid, relid, given) values "
                       "('%1', %2, 'G%2');")
                   .arg(keys[i])
                   .arg(i + 1);
    fill(sql);
    open();
    run("OtherTrees");
    const QByteArray whole = readFile("Other_Trees.csv");
    const QByteArray header = whole.left(whole.indexOf('\n') + 1);
    runSplit("OtherTrees", 4);
    const auto keysIn = [&](int part) {
        QStringList found;
        const QString name = QString("Other_Trees_%1.csv").arg(part);
        for (const QByteArray& line : readFile(name).mid(header.size()).split('\n'))
            if (!line.isEmpty()) found << QString::fromUtf8(line.left(line.indexOf(',')));
        return found;
    };
    ASSERT_EQ(filesInOutput(),
              QStringList({"Other_Trees_1.csv", "Other_Trees_2.csv", "Other_Trees_3.csv",
                           "Other_Trees_4.csv", "Other_Trees_5.csv"}));
    EXPECT_EQ(keysIn(1), QStringList({"A", "A"}));
    EXPECT_EQ(keysIn(2), QStringList({"B", "B", "B", "A"}));
    EXPECT_EQ(keysIn(3), QStringList({"C"}));
    EXPECT_EQ(keysIn(4), QStringList({"D", "D", "D", "D", "D"}));
    EXPECT_EQ(keysIn(5), QStringList({"E", "E"}));
    EXPECT_EQ(header + joinedParts("Other_Trees", 5, header), whole);
    EXPECT_EQ(logText, "Writing to Other_Trees.csv \n"
                       "Wrote Other_Trees_1.csv (2 records)\n"
                       "Wrote Other_Trees_2.csv (4 records)\n"
                       "Wrote Other_Trees_3.csv (1 record)\n"
                       "Wrote Other_Trees_4.csv (5 records)\n"
                       "Wrote Other_Trees_5.csv (2 records)\n"
                       "14 written\n----------\n");
}

TEST_F(SplitParts, WhatAnEarlierRunOfTheOtherShapeLeftIsRemoved) {
    fill(segmentRows(6));
    open();
    // Foreign names that merely look alike stay.
    const QStringList strangers = {
        "FTDNA_Segments_x.csv",     "FTDNA_Segments_0.csv",
        "FTDNA_Segments_1.csv.bak", "FTDNA_Segments_ICWs_1.csv",
        "FTDNA_Segments_02.csv",    "FTDNA_Segments_99999999999999999999999.csv"};
    for (const QString& name : strangers)
        ASSERT_TRUE(writeFile(filePath(name), "earlier\n"));
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "earlier\n"));
    const struct {
        qint64 limit;
        QStringList files;
    } runs[] = {
        {2, {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv", "FTDNA_Segments_3.csv"}},
        {3, {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}},
        {6, {"FTDNA_Segments.csv"}},
        {5, {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.limit);
        runSplit("FTDNASegments", r.limit);
        QStringList expected = r.files + strangers;
        expected.sort();
        EXPECT_EQ(filesInOutput(), expected);
    }
    EXPECT_EQ(readFile("FTDNA_Segments_2.csv"), kSegmentsHeader + segmentLine(6));
}

TEST_F(SplitParts, AStoppedOrFailedSplitExportLeavesTheEarlierFilesAsTheyWere) {
    fill(segmentRows(10) +
         "drop table MH_Chromo; create table MH_Chromo (guid1 varchar, chromosome integer);"
         "insert into MH_Chromo values ('a', 1)");
    open();
    const QStringList earlier = {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"};
    for (const QString& name : earlier)
        ASSERT_TRUE(writeFile(filePath(name), name.toUtf8()));
    // Stopped in the third part and in the first.
    for (const int rows : {7, 0}) {
        SCOPED_TRACE(rows);
        runSplit("FTDNASegments", 3, rows);
        EXPECT_EQ(filesInOutput(), earlier);
        for (const QString& name : earlier)
            EXPECT_EQ(readFile(name), name.toUtf8());
        EXPECT_TRUE(logText.endsWith("FTDNA_Segments.csv not written\n----------\n"));
    }
    // A column the export reads is missing: the command stops with its message, and the
    // temporary file of the part already begun goes with it.
    ASSERT_TRUE(writeFile(filePath("MyHeritage_Segments_1.csv"), "kept"));
    runSplit("MyHeritageSegments", 3);
    EXPECT_EQ(ui.messages, QStringList{"App.GetData Database Error: The query has no column "
                                       "named guid2"});
    EXPECT_TRUE(logText.endsWith("MyHeritage_Segments.csv not written\n----------\n"));
    EXPECT_EQ(filesInOutput(), QStringList({"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv",
                                            "MyHeritage_Segments_1.csv"}));
    EXPECT_EQ(readFile("MyHeritage_Segments_1.csv"), "kept");
}

} // namespace
} // namespace kinloom::testing
