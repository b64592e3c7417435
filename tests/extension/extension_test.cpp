// The worked example of docs/ARCHITECTURE.md, done as the notes say: with one catalogue entry and
// one schema step more, both programs offer the new export everywhere they offer exports, and a
// run of every export works on an older database as on a newer one.
#include "ExtendedCatalog.h"
#include "SampleDb.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "export/ExportCommand.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

const QString kAdded = QStringLiteral("GedMatch_Triangulations.csv");

// Rows as the data-gathering program would store them; the one on chromosome 0 is left out, as
// every Segments export leaves such rows out.
const char kNewTable[] =
    "create table GM_Triangulation (Id integer primary key autoincrement not null, kita varchar, "
    "kitb varchar, chromosome integer, cm float, p1 integer, p2 integer, snps integer);";
const char kNewRows[] =
    "insert into GM_Triangulation (kita, kitb, chromosome, cm, p1, p2, snps) values "
    "('A100', 'T200', 7, 12.25, 1000, 90000, 450), ('A100', 'M300, Jr', 0, 8, 1, 2, 3), "
    "('H400', 'A100', 22, 30.05, 16000000, 21000000, 2900);";
const QByteArray kAddedFile = "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n"
                              "A100,T200,7,1000,90000,12.2,450\n"
                              "H400,A100,22,16000000,21000000,30.1,2900\n";

ToolResult extendedTool(const QStringList& arguments) {
    return runTool(QStringLiteral(KINLOOM_EXTENDED_EXTRACT_PATH), arguments);
}

// Text without its blanks and line breaks, to compare code as written in two places.
QString withoutSpace(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

class Extension : public ::testing::Test {
protected:
    // A sample database as the program's own schema has it: the new table is not in it.
    QString olderDatabase(const QString& name) const {
        const QString path = home.makeFolder(QStringLiteral("db")) + QLatin1Char('/') + name;
        sampledb::generate(std::filesystem::path(path.toStdU16String()), sampledb::Settings{});
        return path;
    }
    // The same with the new table and its rows.
    QString newerDatabase() const {
        const QString path = olderDatabase(QStringLiteral("newer.db"));
        runSql(path, QString::fromLatin1(kNewTable) + QString::fromLatin1(kNewRows));
        return path;
    }

    TempHome home;
};

TEST_F(Extension, TheToolNamesListsAndRunsTheNewExportWithEveryOther) {
    const ToolResult help = extendedTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("  GedMatch_ICWs\n  GedMatch_Triangulations\n  MyHeritage_"))
        << help.out.toStdString();

    const QString db = newerDatabase();
    const QString alone = home.makeFolder(QStringLiteral("alone"));
    const ToolResult named =
        extendedTool({"--db", db, "--out", alone, "gedmatch_TRIANGULATIONS.csv"});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(named.out, "Writing to GedMatch_Triangulations.csv \n2 written\n----------\n");
    EXPECT_EQ(readBytes(alone + QLatin1Char('/') + kAdded), kAddedFile);

    // --list learns the table from the entry's query, on the newer database and the older one;
    // it counts the rows read (one of the three is left out of the file by its chromosome).
    const ToolResult listed = extendedTool({"--db", db, "--list", "GedMatch_Triangulations"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.endsWith("GedMatch_Triangulations.csv  GM_Triangulation: 3 rows\n"))
        << listed.out.toStdString();
    const ToolResult older = extendedTool(
        {"--db", olderDatabase(QStringLiteral("older.db")), "--list", "GedMatch_Triangulations"});
    EXPECT_TRUE(older.out.endsWith("GedMatch_Triangulations.csv  GM_Triangulation (missing): "
                                   "nothing to read: an export adds what is missing, empty\n"))
        << older.out.toStdString();

    const ToolResult misspelt =
        extendedTool({"--db", db, "--out", alone, "GedMatch_Triangulatons"});
    EXPECT_EQ(misspelt.exitCode, 2);
    EXPECT_TRUE(misspelt.err.contains("did you mean GedMatch_Triangulations?"))
        << misspelt.err.toStdString();

    // Every export, in turn and four at a time: each file written, the new one in menu order.
    QStringList inMenuOrder;
    for (const exports::ExportCommand& command : extendedCatalog())
        inMenuOrder << command.fileName();
    QString firstOut;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const QString out = home.makeFolder(QStringLiteral("every %1").arg(jobs));
        const ToolResult run = extendedTool({"--db", db, "--out", out, "--jobs", jobs});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        QStringList announced;
        for (const QString& line : run.out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Writing to "))) announced << line.mid(11).trimmed();
        EXPECT_EQ(announced, inMenuOrder);
        EXPECT_FALSE(run.out.contains("not written")) << run.out.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name).size(), inMenuOrder.size());
        for (const QString& file : inMenuOrder)
            EXPECT_GT(readBytes(out + QLatin1Char('/') + file).count('\n'), 1)
                << file.toStdString();
        EXPECT_EQ(readBytes(out + QLatin1Char('/') + kAdded), kAddedFile);
        if (firstOut.isEmpty())
            firstOut = run.out;
        else
            EXPECT_EQ(run.out, firstOut);
    }
}

// Without its schema step, a run of every export on a database made before the new table
// existed ends with "no such table" and exit status 1; with it, the table is added and the new
// export finds nothing, like any export of an empty table.
TEST_F(Extension, TheSchemaStepGivesAnOlderDatabaseTheNewTable) {
    const QString db = olderDatabase(QStringLiteral("older.db"));
    const QString out = home.makeFolder(QStringLiteral("out"));
    const ToolResult run = extendedTool({"--db", db, "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.contains("Writing to GedMatch_ICWs.csv \n"));
    EXPECT_TRUE(run.out.contains("Writing to GedMatch_Triangulations.csv \n"
                                 "No GedMatch Triangulations found\n----------\n"
                                 "Writing to MyHeritage_Relatives.csv \n"))
        << run.out.toStdString();
    EXPECT_EQ(queryRows(db, "select sql from sqlite_master where name = 'GM_Triangulation'"),
              QStringList{"CREATE TABLE GM_Triangulation (Id integer primary key autoincrement "
                          "not null, kita varchar, kitb varchar, chromosome integer, cm float, "
                          "p1 integer, p2 integer, snps integer)"});
    EXPECT_FALSE(QFile::exists(out + QLatin1Char('/') + kAdded));
}

TEST(ExtensionWindow, OffersTheNewExportInItsServicesMenuAndRunsIt) {
    ScriptedDesk desk(extendedCatalog());
    QStringList gedMatchItems;
    for (QAction* menu : desk.window().mainMenuBar()->actions())
        if (menu->objectName() == QLatin1String("GedMatchMenu"))
            for (QAction* item : menu->menu()->actions())
                gedMatchItems << item->objectName() + QLatin1Char(' ') + item->text();
    EXPECT_EQ(gedMatchItems,
              QStringList({"GedMatchRelatives Relatives", "GedMatchSegments Segments",
                           "GedMatchICWs ICWs", "GedMatchTriangulations Triangulations"}));

    // The schema step adds the table to the empty database; its rows come afterwards.
    const QString db = desk.makeDatabase();
    ASSERT_TRUE(desk.startWith(db));
    runSql(db, QString::fromLatin1(kNewRows));
    const QString before = desk.notes();
    ASSERT_TRUE(desk.trigger("GedMatchTriangulations"));
    EXPECT_EQ(desk.notes().mid(before.size()),
              "Writing to GedMatch_Triangulations.csv \n2 written\n----------\n");
    EXPECT_EQ(readBytes(desk.home.appFolder() + QLatin1Char('/') + kAdded), kAddedFile);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
}

// The entry and the schema step that the notes show are the ones this test adds.
TEST(ExtensionNotes, ShowTheEntryAndTheSchemaStepThatTheTestAdds) {
    const QString notes =
        QString::fromUtf8(readBytes(QStringLiteral(KINLOOM_SOURCE_DIR "/docs/ARCHITECTURE.md")));
    const QString added = withoutSpace(QString::fromUtf8(
        readBytes(QStringLiteral(KINLOOM_SOURCE_DIR "/tests/extension/ExtendedCatalog.cpp"))));
    const qsizetype example = notes.indexOf(QLatin1String("## Worked example"));
    ASSERT_GE(example, 0);
    static const QRegularExpression codeBlock(QStringLiteral("```cpp\\n(.*?)```"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    for (auto match = codeBlock.globalMatch(notes, example); match.hasNext();)
        blocks << match.next().captured(1);
    ASSERT_GE(blocks.size(), 2);
    for (const QString& block : blocks.mid(0, 2))
        EXPECT_TRUE(added.contains(withoutSpace(block))) << block.toStdString();
}

} // namespace
} // namespace kinloom::testing
