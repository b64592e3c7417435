/*
 * Runs whole exports through ExportFixture against the full schema, then checks the file on disk,
 * the status log, the messages shown and the cursor. Each test fills tables, calls open, and then
 * runs an export by its item name. The cases cover an empty table, one row, a second run, a closed
 * database, a missing column, an output folder that became a file, and a full disk. In the failing
 * cases, an earlier file must stay byte for byte and the output folder must gain no other file.
 */
#include "ExportFixture.h"
#include "RootUser.h"
#include "core/Errors.h"
#include "db/DatabaseError.h"

#include <QProcess>

namespace kinloom::testing {
namespace {

using ExportProcedure = ExportFixture;

// The header shared by the FTDNA and GedMatch segment exports. cMs comes after the positions, even
// though the inserts list the cM column before them.
const QByteArray kSegmentHeader =
    "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n";

TEST_F(ExportProcedure, EmptyTableReportsNothingFoundAndKeepsTheOlderFile) {
    open();
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "earlier export\n"));
    // The modification time shows the file was not rewritten at all, not even with the same
    // content.
    const QDateTime before = QFileInfo(filePath("FTDNA_Segments.csv")).lastModified();
    run("FTDNASegments");
    EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \nNo FTDNA Segments found\n----------\n");
    EXPECT_EQ(readFile("FTDNA_Segments.csv"), QByteArray("earlier export\n"));
    EXPECT_EQ(QFileInfo(filePath("FTDNA_Segments.csv")).lastModified(), before);
    EXPECT_EQ(filesInOutput(), QStringList{"FTDNA_Segments.csv"});
    // The cursor ends as the pointing hand even when nothing was found.
    EXPECT_EQ(ui.cursor(), Cursor::PointingHand);
}

TEST_F(ExportProcedure, OneRowGivesHeaderAndOneLineAndTheCount) {
    fill("insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, snpsI) "
         "values ('B1', 'B2', 7, 7.26, 12345678, 23456789, 300)");
    open();
    run("FTDNASegments");
    // 7.26 is written with one decimal as 7.3, and the values follow the header's order, not the
    // insert's.
    EXPECT_EQ(readFile("FTDNA_Segments.csv"),
              kSegmentHeader + "B1,B2,7,12345678,23456789,7.3,300\n");
    EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \n1 written\n----------\n");
    // Wait is the first cursor change and the pointing hand the last, so at least two changes are
    // recorded.
    ASSERT_GE(ui.cursors.size(), 2u);
    EXPECT_EQ(ui.cursors.front(), Cursor::Wait);
    EXPECT_EQ(ui.cursor(), Cursor::PointingHand);
    EXPECT_GE(ui.redraws, 1); // the status line is painted before the query runs
}

TEST_F(ExportProcedure, SecondRunReplacesTheFileWhole) {
    fill("insert into GM_Segment (kita, kitb, chromosome, cm, p1, p2, snps) "
         "values ('A1', 'K1', 1, 10, 1, 2, 3)");
    open();
    run("GedMatchSegments");
    fill(
        "delete from GM_Segment; insert into GM_Segment (kita, kitb, chromosome, cm, p1, p2, snps) "
        "values ('A2', 'K2', 2, 20, 4, 5, 6)");
    run("GedMatchSegments");
    // 20 is written as 20.0, and only the second run's row is present, so the file was replaced
    // rather than appended to.
    EXPECT_EQ(readFile("GedMatch_Segments.csv"), kSegmentHeader + "A2,K2,2,4,5,20.0,6\n");
    EXPECT_EQ(filesInOutput(), QStringList{"GedMatch_Segments.csv"});
#ifndef _WIN32 // Windows files have no group or other rights
    // The mask keeps every permission flag. The new file must be readable and writable by its
    // owner and only readable by group and others.
    EXPECT_EQ(QFileInfo(filePath("GedMatch_Segments.csv")).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ReadGroup | QFile::ReadOther);
#endif
}

TEST_F(ExportProcedure, DatabaseThatIsNotOpenBehavesAsAnEmptyTable) {
    fill("insert into MH_Chromo (guid1, guid2, chromosome) values ('a', 'b', 1)");
    open();
    // Closing after open means the export finds no database: it reports nothing found, writes no
    // file and shows no message.
    app->database().closeDatabase();
    run("MyHeritageSegments");
    EXPECT_EQ(logText,
              "Writing to MyHeritage_Segments.csv \nNo MyHeritage Segments found\n----------\n");
    EXPECT_TRUE(filesInOutput().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ExportProcedure, MissingColumnStopsTheCommandWithoutAFileAndKeepsTheOlderOne) {
    // The table is rebuilt without guid2, which the MyHeritage segment export asks for, so the
    // command fails once the query is read.
    fill("drop table MH_Chromo; create table MH_Chromo (Id integer primary key, guid1 varchar, "
         "chromosome integer); insert into MH_Chromo (guid1, chromosome) values ('a', 1)");
    open();
    ASSERT_TRUE(writeFile(filePath("MyHeritage_Segments.csv"), "earlier\n"));
    // At the command boundary too: the command ends normally, never through the handler of last
    // resort.
    EXPECT_EQ(app->runGuarded([&] { run("MyHeritageSegments"); }), App::Ending::Finished);
    EXPECT_EQ(ui.messages,
              QStringList{"App.GetData Database Error: The query has no column named guid2"});
    EXPECT_EQ(logText, "Writing to MyHeritage_Segments.csv \nMyHeritage_Segments.csv not written\n"
                       "----------\n");
    EXPECT_EQ(readFile("MyHeritage_Segments.csv"), QByteArray("earlier\n"));
    EXPECT_EQ(filesInOutput(), QStringList{"MyHeritage_Segments.csv"});
}

TEST_F(ExportProcedure, OutputThatCannotBeCreatedStopsTheCommandWithoutTouchingAnything) {
    fill("insert into GM_Segment (kita, kitb, chromosome) values ('A1', 'K1', 1)");
    // The output "folder" became a file after the database was opened: nothing can be created
    // in it, and the file stays as it is.
    open();
    const QString notAFolder = outDir;
    // A file now stands at the folder's path, so creating the output fails; the message names that
    // path with native separators.
    ASSERT_TRUE(QDir(notAFolder).removeRecursively());
    ASSERT_TRUE(writeFile(notAFolder, "keep me"));
    run("GedMatchSegments");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.front(),
              "The output folder does not exist: " + QDir::toNativeSeparators(notAFolder));
    EXPECT_EQ(logText, "Writing to GedMatch_Segments.csv \nGedMatch_Segments.csv not written\n"
                       "----------\n");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

// A real full disk: a small tmpfs mounted for the test. Needs root and permission to mount.
TEST_F(ExportProcedure, FullDiskLeavesTheEarlierFileAndNoPartialFile) {
    // The test is skipped rather than failed where it cannot run, because mounting needs root.
    if (!runningAsRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString mountPoint = home.makeFolder("small disk");
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
        GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    struct Unmount {
        QString path;
        // The unmount runs in a destructor, so it also happens when an assertion returns early.
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};

    QString rows = "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, snpsI) "
                   "values ";
    // Each line is about 45 bytes, so 5000 rows come to far more than the 64k disk holds, and the
    // disk fills during writing.
    for (int i = 0; i < 5000; ++i)
        rows += QStringLiteral("%1('B%2', 'KIT-%2-PARTNER', 5, 12.5, 1000000, 2000000, 700)")
                    .arg(i ? "," : "")
                    .arg(i);
    fill(rows);
    // outDir must change before open, because open builds the App with the output folder.
    outDir = mountPoint;
    open();
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "the earlier good export\n"));

    EXPECT_EQ(app->runGuarded([&] { run("FTDNASegments"); }), App::Ending::Finished);
    ASSERT_EQ(ui.messages.size(), 1);
    // Only the file name is checked, since the rest of the message carries the system's reason.
    EXPECT_TRUE(ui.messages.last().contains("FTDNA_Segments.csv"));
    EXPECT_EQ(readFile("FTDNA_Segments.csv"), QByteArray("the earlier good export\n"));
    EXPECT_EQ(filesInOutput(), QStringList{"FTDNA_Segments.csv"});
    EXPECT_TRUE(logText.endsWith("FTDNA_Segments.csv not written\n----------\n"));
}

} // namespace
} // namespace kinloom::testing
