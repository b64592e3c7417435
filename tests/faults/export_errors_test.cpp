// A database error inside one export (a damaged page of the table it reads, a column its rows
// lack) stops that export alone: one message, its earlier file kept, "<file> not written", and
// every other export written as usual; the window carries on with its options file, and the
// command-line tool ends with status 1 whatever the number of jobs.
#include "FaultSupport.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>

namespace kinloom::testing {
namespace {

using ExportErrors = FaultFixture;

const QByteArray kEarlier = "the earlier good export\n";
const QString kMalformed =
    QStringLiteral("App.GetData Database Error: database disk image is malformed");

QString notWritten(const QString& file) {
    return QStringLiteral("Writing to %1 \n%1 not written\n----------\n").arg(file);
}

TEST_F(ExportErrors, DamagedSegmentPageStopsThatExportAloneInBothPrograms) {
    writeSampleDatabase(dbPath);
    const int page = middleLeafPage(dbPath, "FTDNA_Chromo2");
    ASSERT_GT(page, 0);
    damagePage(dbPath, page);

    // The command-line tool, in turn and four at a time: the same words, files and status.
    std::vector<ToolResult> runs;
    std::vector<QStringList> folders;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const QString out = home.makeFolder(QStringLiteral("tool %1").arg(jobs));
        writeBytes(out + "/FTDNA_Segments.csv", kEarlier);
        runs.push_back(extract({"--db", dbPath, "--out", out, "--jobs", jobs}));
        const ToolResult& tool = runs.back();
        EXPECT_EQ(tool.exitCode, 1);
        EXPECT_EQ(tool.err.count("Database Error"), 1) << tool.err.toStdString();
        EXPECT_TRUE(tool.err.contains(kMalformed)) << tool.err.toStdString();
        EXPECT_FALSE(tool.err.contains("unexpected error")) << tool.err.toStdString();
        EXPECT_TRUE(
            tool.out.contains(notWritten("FTDNA_Segments.csv") + "Writing to FTDNA_ICWs.csv"))
            << tool.out.toStdString();
        EXPECT_EQ(tool.out.count(QRegularExpression("[0-9] written\n")), exportCount() - 1)
            << tool.out.toStdString();
        EXPECT_EQ(entries(out).size(), exportCount());
        EXPECT_EQ(readBytes(out + "/FTDNA_Segments.csv"), kEarlier);
        folders.push_back(snapshot(out));
    }
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(folders[1], folders[0]);

    // The window's commands: each ends normally, one message in all, the options file unchanged.
    home.makeFolder("Documents/Strandwise");
    writeBytes(home.optionsFile(), ("Kinloom.db\n" + dbPath + "\n" + outDir + "\n").toUtf8());
    open(Front::Desktop);
    rowsAtOpen.clear(); // damaged on purpose
    const QByteArray options = readBytes(home.optionsFile());
    writeBytes(filePath("FTDNA_Segments.csv"), kEarlier);
    EXPECT_EQ(runAll(), QStringList{});
    EXPECT_EQ(ui.messages, QStringList{kMalformed});
    EXPECT_EQ(readBytes(home.optionsFile()), options);
    EXPECT_TRUE(logText.contains(notWritten("FTDNA_Segments.csv"))) << logText.toStdString();
    EXPECT_EQ(snapshot(outDir), folders[0]);
}

// The same in every family, and for a column that the rows lack.
TEST_F(ExportErrors, EveryFamilyStopsAtItsOwnDatabaseError) {
    const QString pristine = home.makeFolder("pristine") + "/Kinloom.db";
    writeSampleDatabase(pristine, 4);
    const struct {
        const char* stem;
        const char* damagedTable; // its middle leaf page is zeroed
        const char* sql;          // or this changes the table
        QString message;
    } cases[] = {
        {"FTDNA_Relatives", "FTDNA_Matches2", nullptr, kMalformed},
        {"GedMatch_Segments", "GM_Segment", nullptr, kMalformed},
        {"Other_ICWs", "Ancestry_ICW", nullptr, kMalformed},
        {"MyHeritage_ICWs", "MH_ICW", nullptr, kMalformed},
        {"Other_Trees", "Ancestry_matchTrees", nullptr, kMalformed},
        {"MyHeritage_Relatives", nullptr, "alter table MH_Match drop column manager",
         "App.GetData Database Error: The query has no column named manager"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString folder = home.makeFolder(QStringLiteral("case %1").arg(c.stem));
        const QString db = folder + "/Kinloom.db";
        ASSERT_TRUE(QFile::copy(pristine, db));
        if (c.damagedTable) {
            const int page = middleLeafPage(db, c.damagedTable);
            ASSERT_GT(page, 0);
            damagePage(db, page);
        } else {
            runSql(db, c.sql);
        }
        const QString out = home.makeFolder(QStringLiteral("out %1").arg(c.stem));
        const QString file = QString::fromLatin1(c.stem) + ".csv";
        writeBytes(out + "/" + file, kEarlier);

        // Another export after it is still written.
        const ToolResult tool = extract({"--db", db, "--out", out, c.stem, "23andMe_Segments"});
        EXPECT_EQ(tool.exitCode, 1);
        EXPECT_EQ(tool.err.count('\n'), 1) << tool.err.toStdString();
        EXPECT_TRUE(tool.err.endsWith(c.message + "\n")) << tool.err.toStdString();
        EXPECT_TRUE(tool.out.startsWith(notWritten(file)) ||
                    tool.out.contains("\n" + file + " not written\n----------\n"))
            << tool.out.toStdString();
        EXPECT_TRUE(tool.out.endsWith(" written\n----------\n")) << tool.out.toStdString();
        EXPECT_EQ(readBytes(out + "/" + file), kEarlier);
        EXPECT_EQ(entries(out), QStringList({"23andMe_Segments.csv", file}));
    }
}

// The leaf pages of a table or index in the order they are read, each as "page|rows".
QStringList leafPages(const QString& db, const QString& name) {
    return queryRows(db, QStringLiteral("select pageno, ncell from dbstat where name = '%1' and "
                                        "pagetype = 'leaf' order by path")
                             .arg(name));
}

// The FTDNA trees are walked one by one as they are read. A damaged page of the tree table met
// after some hundreds of trees stops the export there: the dots of the trees walked before it are
// in the log, then the file is not written, in the tool and in the window alike. A damaged page
// that only reading the match keys ahead of the trees meets (a covering index of them) is no
// fault of the trees: every tree is written as from the undamaged file.
TEST_F(ExportErrors, DamagedTreePageStopsTheTreesAfterTheDotsOfThoseWalked) {
    const QString pristine = home.makeFolder("pristine") + "/Kinloom.db";
    writeSampleDatabase(pristine);
    QString trees = "delete from KLTree; delete from KLIndividual;";
    for (int i = 0; i < 450; ++i)
        trees += QStringLiteral("insert into KLTree (name, matchID, source) values ('tree of "
                                "K%1', 'K%1', 'FTDNA'); insert into KLIndividual (matchid, "
                                "personId, given, fatherId) values ('K%1', 'P%1', 'N', 'F%1');")
                     .arg(i);
    runSql(pristine, "begin;" + trees + "commit; vacuum;");
    ASSERT_TRUE(QFile::copy(pristine, dbPath));
    // The first leaf page that comes after 300 trees.
    int before = 0;
    int page = 0;
    for (const QString& leaf : leafPages(dbPath, "KLTree")) {
        if (before >= 300) {
            page = leaf.section('|', 0, 0).toInt();
            break;
        }
        before += leaf.section('|', 1, 1).toInt();
    }
    ASSERT_GT(page, 0);
    ASSERT_LT(before, 400);
    damagePage(dbPath, page);
    const QString log = "Writing to FTDNA_Trees.csv \n"
                        "May take a while to process as the ahnentafels need to be constructed\n"
                        "...\nFTDNA_Trees.csv not written\n----------\n";

    writeBytes(filePath("FTDNA_Trees.csv"), kEarlier);
    const ToolResult tool = extract({"--db", dbPath, "--out", outDir, "FTDNA_Trees"});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_EQ(tool.out, log);
    EXPECT_EQ(tool.err.count("Database Error"), 1) << tool.err.toStdString();
    EXPECT_TRUE(tool.err.contains(kMalformed)) << tool.err.toStdString();
    EXPECT_EQ(readBytes(filePath("FTDNA_Trees.csv")), kEarlier);
    EXPECT_EQ(entries(outDir), QStringList{"FTDNA_Trees.csv"});

    home.makeFolder("Documents/Strandwise");
    writeBytes(home.optionsFile(), ("Kinloom.db\n" + dbPath + "\n" + outDir + "\n").toUtf8());
    open(Front::Desktop);
    rowsAtOpen.clear(); // damaged on purpose
    EXPECT_TRUE(run("FTDNATrees"));
    EXPECT_EQ(ui.messages, QStringList{kMalformed});
    EXPECT_EQ(logText, log);
    EXPECT_EQ(readBytes(filePath("FTDNA_Trees.csv")), kEarlier);
    EXPECT_EQ(entries(outDir), QStringList{"FTDNA_Trees.csv"});

    // The keys read through an index of their own, in another order than the trees: its second
    // leaf page is damaged.
    const QString indexed = home.makeFolder("indexed") + "/Kinloom.db";
    ASSERT_TRUE(QFile::copy(pristine, indexed));
    runSql(indexed, "create index KLTree_keys on KLTree (matchID, source)");
    const QStringList keyLeaves = leafPages(indexed, "KLTree_keys");
    ASSERT_GE(keyLeaves.size(), 2);
    damagePage(indexed, keyLeaves[1].section('|', 0, 0).toInt());
    const QString undamagedOut = home.makeFolder("undamaged out");
    const ToolResult undamaged = extract({"--db", pristine, "--out", undamagedOut, "FTDNA_Trees"});
    ASSERT_EQ(undamaged.exitCode, 0) << undamaged.err.toStdString();
    ASSERT_TRUE(undamaged.out.contains("\n....\n450 written\n")) << undamaged.out.toStdString();
    const QString indexedOut = home.makeFolder("indexed out");
    const ToolResult read = extract({"--db", indexed, "--out", indexedOut, "FTDNA_Trees"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read.out, undamaged.out);
    EXPECT_EQ(readBytes(indexedOut + "/FTDNA_Trees.csv"),
              readBytes(undamagedOut + "/FTDNA_Trees.csv"));
}

} // namespace
} // namespace kinloom::testing
