#include "ExportFixture.h"
#include "db/QueryTuning.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace kinloom::testing {
namespace {

using IcwsExport = ExportFixture;

const QByteArray kHeader = "Relative Key 1,Relative Key 2,Total cMs,Segments,Largest Segment\n";

// "insert into T (cols) values (...),(...)" for n generated rows.
QString manyRows(const QString& head, int n, const std::function<QString(int)>& row) {
    QString sql = head + " values ";
    for (int i = 0; i < n; ++i)
        sql += (i ? "," : "") + row(i);
    return sql;
}

TEST_F(IcwsExport, EachServiceMapsItsColumns) {
    fill("insert into MeAnd23W_ICW (id1, id2, totalCM) values ('o\"k''1', 'x\"y''z', 12.345);"
         "insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2) values ('K1', 'K\"2');"
         "insert into GM_ICW (kita, kitb, totalCM) values ('A1', 'B''2', 17);"
         "insert into MH_ICW (id1, id2, totalCM, triSegments, num_segments) "
         "values ('D-1', 'D-2', 40, 3, 9);"
         "insert into Ancestry_ICW (matchid, icwid, sharedCentimorgans, numSharedSegments) "
         "values ('G1', 'G\"2', 55.55, 4)");
    open();
    for (const char* item :
         {"andMeICWs", "FTDNAICWs", "GedMatchICWs", "MyHeritageICWs", "OtherICWs"})
        run(item);
    // The first key keeps its quotes; the second loses them, except for FTDNA.
    EXPECT_EQ(readFile("23andMe_ICWs.csv"), kHeader + "\"o\"\"k'1\",xyz,12.3,0,0.0\n");
    EXPECT_EQ(readFile("FTDNA_ICWs.csv"), kHeader + "K1,\"K\"\"2\",0.0,0,0.0\n");
    EXPECT_EQ(readFile("GedMatch_ICWs.csv"), kHeader + "A1,B2,17.0,0,0.0\n");
    EXPECT_EQ(readFile("MyHeritage_ICWs.csv"), kHeader + "D-1,D-2,40.0,3,0.0\n");
    EXPECT_EQ(readFile("Other_ICWs.csv"), kHeader + "G1,G2,55.5,4,0.0\n");
}

TEST_F(IcwsExport, FtdnaDropsRepeatedPairsIgnoringLetterCase) {
    fill("insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2) values "
         "('K1', 'K2'), ('K1', 'K2'), ('K1', 'K3'), ('k1', 'k3'), ('É1', 'x'), ('é1', 'X'), "
         "('', ''), (NULL, '')");
    open();
    run("FTDNAICWs");
    // Ordered by both keys: the empty pair first, which matches the empty remembered pair.
    EXPECT_EQ(readFile("FTDNA_ICWs.csv"), kHeader + "K1,K2,0.0,0,0.0\nK1,K3,0.0,0,0.0\n\xc3\x89"
                                                    "1,x,0.0,0,0.0\n");
    EXPECT_EQ(logText, "Writing to FTDNA_ICWs.csv \n3 written\n----------\n");
}

TEST_F(IcwsExport, ProgressDotsFollowEachCommandsRule) {
    fill(manyRows("insert into GM_ICW (kita, kitb, totalCM)", 2500,
                  [](int i) { return QString("('A%1', 'B%1', 1.5)").arg(i); }));
    fill(manyRows("insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2)", 2500,
                  [](int i) { return QString("('K%1', 'M%1')").arg(i, 5, 10, QChar('0')); }));
    fill(manyRows("insert into MeAnd23W_ICW (id1, id2)", 2500,
                  [](int i) { return QString("('a%1', 'b%1')").arg(i); }));
    open();

    run("GedMatchICWs"); // before rows 1, 1001 and 2001
    EXPECT_EQ(logText, "Writing to GedMatch_ICWs.csv \n...2500 written\n----------\n");
    EXPECT_EQ(readFile("GedMatch_ICWs.csv").count('\n'), 2501);

    logText.clear();
    run("FTDNAICWs"); // after rows 1000 and 2000
    EXPECT_EQ(logText, "Writing to FTDNA_ICWs.csv \n..2500 written\n----------\n");

    logText.clear();
    run("andMeICWs");
    EXPECT_EQ(logText, "Writing to 23andMe_ICWs.csv \n2500 written\n----------\n");
}

TEST_F(IcwsExport, EmptyOrFailingQueryGivesTheNothingFoundReport) {
    fill("drop table GM_ICW; create table GM_ICW (kita varchar)"); // kitb and totalCM missing
    open();
    // The schema step adds totalCM to the old table; the export then finds no row.
    run("GedMatchICWs");
    EXPECT_EQ(logText, "Writing to GedMatch_ICWs.csv \nNo GedMatch ICWs found\n----------\n");

    logText.clear();
    fill("drop table Ancestry_ICW");
    run("OtherICWs"); // the query fails: reported, then counted as empty
    EXPECT_EQ(logText, "Writing to Other_ICWs.csv \nNo Other ICWs found\n----------\n");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("App.GetData Database Error: no such table"));
    EXPECT_TRUE(filesInOutput().isEmpty());
}

TEST_F(IcwsExport, FtdnaRowsWithEqualKeysKeepTheTableOrderWhateverTheSortThreads) {
    // An untyped column holds 5 and 5.0, which sort as equal but are written differently, so the
    // order among equal keys decides which lines the repeat filter keeps. Enough rows that the
    // sorter merges several runs, which its helper threads share out.
    constexpr int kRows = 300000;
    fill("drop table FTDNA_ICW2;"
         "create table FTDNA_ICW2 (Id integer primary key, eKitKit, eKitMatch1, eKitMatch2);"
         "insert into FTDNA_ICW2 (Id, eKitMatch1, eKitMatch2) "
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         QString::number(kRows) +
         ") select i, case when i % 2 = 1 then (i / 2) % 1000 else ((i / 2) % 1000) * 1.0 end, "
         "'k' || (i % 7) from n");

    // The expected file: rows ordered by value, then second key, then rowid; a line equal to the
    // one before it is dropped.
    struct Row {
        int value;
        int second;
        int rowid;
    };
    std::vector<Row> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({(i / 2) % 1000, i % 7, i});
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.value, a.second, a.rowid) < std::tie(b.value, b.second, b.rowid);
    });
    QByteArray expected = kHeader;
    QByteArray last;
    for (const Row& row : rows) {
        const QByteArray line = QByteArray::number(row.value) + (row.rowid % 2 ? "" : ".0") + ",k" +
                                QByteArray::number(row.second);
        if (line == last) continue;
        expected += line + ",0.0,0,0.0\n";
        last = line;
    }

    open();
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(threads);
        QueryTuning::overrideSortHelperThreads(threads);
        run("FTDNAICWs");
        QueryTuning::overrideSortHelperThreads(std::nullopt);
        EXPECT_TRUE(readFile("FTDNA_ICWs.csv") == expected);
    }
}

// A column the rows lack is met as the first row is mapped: after the dot that the count of 0
// rows written asks for before that row.
TEST_F(IcwsExport, AColumnTheRowsLackStopsTheExportAfterTheFirstRowsDot) {
    fill("insert into GM_ICW (kita, kitb, totalCM) values ('A1', 'B1', 17);"
         "insert into Ancestry_ICW (matchid, icwid) values ('G1', 'G2');");
    // Columns no schema step adds back.
    fill("create table Lacking as select kita, totalCM from GM_ICW; drop table GM_ICW;"
         "alter table Lacking rename to GM_ICW; alter table Ancestry_ICW drop column icwid;");
    open();
    const struct {
        const char* item;
        const char* log;
        const char* message;
    } cases[] = {
        {"GedMatchICWs", "Writing to GedMatch_ICWs.csv \n.\nGedMatch_ICWs.csv not written\n",
         "App.GetData Database Error: The query has no column named kitb"},
        {"OtherICWs", "Writing to Other_ICWs.csv \n.\nOther_ICWs.csv not written\n",
         "App.GetData Database Error: The query has no column named icwid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        logText.clear();
        ui.messages.clear();
        run(c.item);
        EXPECT_EQ(logText, QString(c.log) + "----------\n");
        EXPECT_EQ(ui.messages, QStringList{c.message});
    }
    EXPECT_EQ(filesInOutput(), QStringList{});
}

} // namespace
} // namespace kinloom::testing
