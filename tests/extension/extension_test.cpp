// The worked examples of docs/ARCHITECTURE.md, done as the notes say: with one service, its
// export, one export more and their schema steps and sample rows, both programs offer the new
// service and exports everywhere they offer the others, and a run of every export works on an
// older database as on a newer one. Every step the notes list is needed: without one of them a
// test here, or the test that guards that step for the program's own catalogue, fails.
#include "DocumentLists.h"
#include "ExtendedCatalog.h"
#include "ExtendedSample.h"
#include "SampleDb.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "export/ExportCatalog.h"
#include "export/ExportCommand.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

const QString kAdded = QStringLiteral("GedMatch_Triangulations.csv");
const QString kNewService = QStringLiteral("Kindred_Relatives.csv");

const QByteArray kAddedFile = "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n"
                              "A100,T200,7,1000,90000,12.2,450\n"
                              "H400,A100,22,16000000,21000000,30.1,2900\n";

ToolResult extendedTool(const QStringList& arguments) {
    return runTool(QStringLiteral(KINLOOM_EXTENDED_EXTRACT_PATH), arguments);
}

QString sourceText(const char* relative) {
    return QString::fromUtf8(readBytes(QStringLiteral(KINLOOM_SOURCE_DIR "/") + relative));
}

// The tool's --list output with its columns' padding taken out.
QString singleBlanks(QString text) {
    return text.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
}

// Text without its blanks and line breaks, to compare code as written in two places.
QString withoutSpace(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

QStringList itemNames(const exports::Catalog& catalog) {
    QStringList names;
    for (const exports::ExportCommand& command : catalog)
        names << QLatin1String(command.itemName);
    return names;
}

QStringList serviceWords(const exports::Catalog& catalog) {
    QStringList words;
    for (const exports::Service& service : catalog.services)
        words << QString::fromUtf8(service.word);
    return words;
}

// A menu bar as lines: each menu's object name and title, then its items' names and texts.
QStringList barLines(const QMenuBar& bar) {
    QStringList lines;
    for (QAction* menu : bar.actions()) {
        lines << menu->objectName() + QLatin1Char(' ') + menu->text();
        for (QAction* item : menu->menu()->actions())
            lines << QStringLiteral("  ") + item->objectName() + QLatin1Char(' ') + item->text();
    }
    return lines;
}

class Extension : public ::testing::Test {
protected:
    // A sample database as the program's own makes it: the new tables are not in it.
    QString olderDatabase(const QString& name) const {
        const QString path = home.makeFolder(QStringLiteral("db")) + QLatin1Char('/') + name;
        sampledb::generate(std::filesystem::path(path.toStdU16String()), sampledb::Settings{});
        return path;
    }
    // The same made for the extended catalogue: the new tables, filled by their parts.
    QString newerDatabase() const {
        const QString path = home.makeFolder(QStringLiteral("db")) + QStringLiteral("/newer.db");
        sampledb::generate(std::filesystem::path(path.toStdU16String()), sampledb::Settings{},
                           extendedContents());
        return path;
    }

    TempHome home;
};

TEST_F(Extension, TheToolNamesListsAndRunsTheNewServiceAndExportWithEveryOther) {
    const ToolResult help = extendedTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("  GedMatch_ICWs\n  GedMatch_Triangulations\n  MyHeritage_"))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("  MyHeritage_Trees\n  Kindred_Relatives\n  Other_Relatives\n"))
        << help.out.toStdString();

    const QString db = newerDatabase();
    const QString kindredRows = queryRows(db, "select count(*) from KD_Match").value(0);
    ASSERT_EQ(kindredRows, "50");
    const QString alone = home.makeFolder(QStringLiteral("alone"));
    const ToolResult named = extendedTool(
        {"--db", db, "--out", alone, "gedmatch_TRIANGULATIONS.csv", "KINDRED_relatives"});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(named.out, "Writing to GedMatch_Triangulations.csv \n2 written\n----------\n"
                         "Writing to Kindred_Relatives.csv \n" +
                             kindredRows + " written\n----------\n");
    EXPECT_EQ(readBytes(alone + QLatin1Char('/') + kAdded), kAddedFile);
    EXPECT_EQ(readBytes(alone + QLatin1Char('/') + kNewService).count('\n'),
              kindredRows.toInt() + 1);

    // --list learns the tables from the entries' queries, on the newer database and the older
    // one; it counts the rows read (one of the three triangulations is left out of the file by its
    // chromosome).
    const ToolResult listed =
        extendedTool({"--db", db, "--list", "GedMatch_Triangulations", "Kindred_Relatives"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(singleBlanks(listed.out)
                    .endsWith("GedMatch_Triangulations.csv GM_Triangulation: 3 rows\n"
                              "Kindred_Relatives.csv KD_Match: 50 rows\n"))
        << listed.out.toStdString();
    const ToolResult older =
        extendedTool({"--db", olderDatabase(QStringLiteral("older.db")), "--list",
                      "GedMatch_Triangulations", "Kindred_Relatives"});
    EXPECT_TRUE(singleBlanks(older.out).endsWith(
        "GedMatch_Triangulations.csv GM_Triangulation (missing): nothing to "
        "read: an export adds what is missing, empty\n"
        "Kindred_Relatives.csv KD_Match (missing): nothing to read: an "
        "export adds what is missing, empty\n"))
        << older.out.toStdString();

    // A near miss and the service's word are refused with the new names.
    const struct {
        const char* typed;
        const char* meant;
    } misses[] = {{"GedMatch_Triangulatons", "did you mean GedMatch_Triangulations?"},
                  {"Kindred_Relative", "did you mean Kindred_Relatives?"},
                  {"kindred", "did you mean Kindred_Relatives?"}};
    for (const auto& miss : misses) {
        const ToolResult refused = extendedTool({"--db", db, "--out", alone, miss.typed});
        EXPECT_EQ(refused.exitCode, 2) << miss.typed;
        EXPECT_TRUE(refused.err.contains(miss.meant)) << refused.err.toStdString();
    }

    // Every export, in turn and four at a time: each file written, the new ones in menu order.
    QStringList inMenuOrder;
    for (const exports::ExportCommand& command : extendedCatalog())
        inMenuOrder << command.fileName();
    ASSERT_LT(inMenuOrder.indexOf(kNewService), inMenuOrder.indexOf("Other_Relatives.csv"));
    ASSERT_GT(inMenuOrder.indexOf(kNewService), inMenuOrder.indexOf("MyHeritage_Trees.csv"));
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
        EXPECT_EQ(readBytes(out + QLatin1Char('/') + kNewService),
                  readBytes(alone + QLatin1Char('/') + kNewService));
        // The new service's file has the layout of every Relatives file.
        EXPECT_EQ(readBytes(out + QLatin1Char('/') + kNewService).split('\n').front(),
                  readBytes(out + QStringLiteral("/FTDNA_Relatives.csv")).split('\n').front());
        if (firstOut.isEmpty())
            firstOut = run.out;
        else
            EXPECT_EQ(run.out, firstOut);
    }
}

// Without their schema steps, a run of every export on a database made before the new tables
// existed ends with "no such table" and exit status 1; with them, the tables are added and the
// new exports find nothing, like any export of an empty table.
TEST_F(Extension, TheSchemaStepsGiveAnOlderDatabaseTheNewTables) {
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
    EXPECT_TRUE(run.out.contains("Writing to Kindred_Relatives.csv \n"
                                 "No Kindred Relatives found\n----------\n"
                                 "Writing to Other_Relatives.csv \n"))
        << run.out.toStdString();
    EXPECT_EQ(queryRows(db, "select sql from sqlite_master where name in ('GM_Triangulation', "
                            "'KD_Match') order by name"),
              (QStringList{"CREATE TABLE GM_Triangulation (Id integer primary key autoincrement "
                           "not null, kita varchar, kitb varchar, chromosome integer, cm float, "
                           "p1 integer, p2 integer, snps integer)",
                           "CREATE TABLE KD_Match (Id integer primary key autoincrement not null, "
                           "testid varchar, matchid varchar, name varchar, sex varchar, sharedCM "
                           "float, segments integer)"}));
    EXPECT_FALSE(QFile::exists(out + QLatin1Char('/') + kAdded));
    EXPECT_FALSE(QFile::exists(out + QLatin1Char('/') + kNewService));
}

// The bar is the program's own with the new service's menu before Other's and the new export
// last in GedMatch's menu; both items run their exports.
TEST(ExtensionWindow, ShowsTheNewMenuAndItemInPlaceAndRunsThem) {
    QStringList expected = barLines(MainMenuBar(exports::catalog()));
    expected.insert(expected.indexOf("MyHeritageMenu MyHeritage"),
                    "  GedMatchTriangulations Triangulations");
    expected.insert(expected.indexOf("OtherMenu Other"), "KindredMenu &Kindred");
    expected.insert(expected.indexOf("OtherMenu Other"), "  kinRelatives Relatives");
    ScriptedDesk desk(extendedCatalog());
    EXPECT_EQ(barLines(*desk.window().mainMenuBar()), expected);

    // The schema steps add the tables to the empty database; their rows come afterwards.
    const QString db = desk.makeDatabase();
    ASSERT_TRUE(desk.startWith(db));
    runSql(db, QString::fromLatin1(kTriangulationRows) +
                   "insert into KD_Match (testid, matchid, name, sex, sharedCM, segments) values "
                   "('KD1', 'KM2', 'Anna Berg', 'female', 41.25, 3);");
    QString before = desk.notes();
    ASSERT_TRUE(desk.trigger("GedMatchTriangulations"));
    EXPECT_EQ(desk.notes().mid(before.size()),
              "Writing to GedMatch_Triangulations.csv \n2 written\n----------\n");
    EXPECT_EQ(readBytes(desk.home.appFolder() + QLatin1Char('/') + kAdded), kAddedFile);

    before = desk.notes();
    ASSERT_TRUE(desk.trigger("kinRelatives"));
    EXPECT_EQ(desk.notes().mid(before.size()),
              "Writing to Kindred_Relatives.csv \n1 written\n----------\n");
    const QList<QByteArray> lines =
        readBytes(desk.home.appFolder() + QLatin1Char('/') + kNewService).split('\n');
    ASSERT_EQ(lines.size(), 3); // the header, the row, and the end of the last line
    EXPECT_EQ(lines[1], "KD1,KM2,Anna Berg,,F,,,,,41.2,3,0.0,,,,,,");
    EXPECT_TRUE(desk.ui.messages.isEmpty());
}

// Each service's rows come from its part; a service without one, or a part of no service, stops
// the maker before it writes anything.
TEST_F(Extension, TheSampleMakerFillsTheNewTablesAndNeedsAPartForEveryService) {
    const QString db = newerDatabase();
    EXPECT_EQ(queryRows(db, "select count(*) from GM_Triangulation"), QStringList{"3"});
    EXPECT_EQ(queryRows(db, "select count(*) from KD_Match"), QStringList{"50"});
    // The other tables are as the program's own maker makes them.
    const QString own = olderDatabase(QStringLiteral("own.db"));
    for (const schema::Table& table : schema::tables())
        EXPECT_EQ(dumpAllRows(db).filter(QLatin1String(table.name) + QLatin1Char('|')),
                  dumpAllRows(own).filter(QLatin1String(table.name) + QLatin1Char('|')))
            << table.name;

    const sampledb::Contents extended = extendedContents();
    const struct {
        const char* what;
        sampledb::Contents contents;
        const char* fault;
    } cases[] = {
        {"the new service without its part",
         {extended.services, extended.schema, sampledb::serviceParts()},
         "the service Kindred has no part"},
        {"the new part without its service",
         {exports::services(), extended.schema, extended.parts},
         "the part for Kindred has no service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = home.makeFolder(QStringLiteral("db")) + QStringLiteral("/x.db");
        try {
            sampledb::generate(std::filesystem::path(path.toStdU16String()), {}, c.contents);
            ADD_FAILURE() << "made a database";
        } catch (const std::invalid_argument& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.fault))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

// The lists for users are held to the catalogue (cli_export_lists_test): every list that names
// services or exports would fail that test until the new service and export are in it.
TEST(ExtensionDocuments, EveryListForUsersMissesTheNewServiceOrExport) {
    const std::vector<DocumentList> own =
        documentLists(exports::catalog(), QStringLiteral(KINLOOM_SOURCE_DIR));
    const std::vector<DocumentList> extended =
        documentLists(extendedCatalog(), QStringLiteral(KINLOOM_SOURCE_DIR));
    ASSERT_EQ(extended.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(own[i].where.toStdString());
        EXPECT_EQ(own[i].listed, own[i].expected);
        EXPECT_NE(extended[i].listed, extended[i].expected);
    }
}

// An addition the catalogue already holds is left out and the held entry kept, so that the
// extension keeps working once the program has the same service or export, and nothing is there
// twice; a catalogue made with something twice is refused.
TEST(ExtensionCatalogue, AnAdditionTheCatalogueHoldsIsLeftOutAndTheHeldOneKept) {
    const OwnedCatalog again = extended(extendedCatalog(), workedExamples());
    const exports::Catalog twice = again.catalog();
    EXPECT_EQ(serviceWords(twice), serviceWords(extendedCatalog()));
    EXPECT_EQ(itemNames(twice), itemNames(extendedCatalog()));
    EXPECT_EQ(twice.schema.size(), extendedCatalog().schema.size());

    using K = schema::Step::Kind;
    const exports::Service heldService[] = {
        {"gedmatch", "GedMatch2Menu", "GedMatch 2", "GedMatch", "GedMatch"}};
    const exports::ExportCommand heldExports[] = {
        {"GedMatchICWs", "GedMatch", "ICWs",
         exports::IcwsSource{"Select * from GM_ICW2", "a", "b", "c"}},
        {"FTDNASegments2", "FTDNA", "SEGMENTS",
         exports::SegmentsSource{"Select * from X", "a", "b", "c", "d", "e", "f", "g"}},
    };
    const schema::Step heldSteps[] = {{K::CreateTable, "GM_ICW", "a varchar"}};
    const OwnedCatalog kept =
        extended(exports::catalog(), {heldService, "Other", heldExports, heldSteps});
    const exports::Catalog keptCatalog = kept.catalog();
    EXPECT_EQ(serviceWords(keptCatalog), serviceWords(exports::catalog()));
    EXPECT_EQ(QString::fromUtf8(keptCatalog.services[2].menuName), "GedMatchMenu");
    EXPECT_EQ(itemNames(keptCatalog), itemNames(exports::catalog()));
    EXPECT_EQ(exports::planFor(*keptCatalog.find("GedMatchICWs")).query, "Select * from GM_ICW");
    EXPECT_EQ(keptCatalog.schema.size(), exports::catalog().schema.size());

    // Made without leaving anything out, the same additions are refused with what is twice.
    OwnedCatalog doubled = kept;
    doubled.services.push_back(heldService[0]);
    doubled.commands.push_back(heldExports[0]);
    try {
        doubled.catalog();
        ADD_FAILURE() << "made a catalogue with a service and an export twice";
    } catch (const std::invalid_argument& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("two services are called gedmatch")) << e.what();
        EXPECT_TRUE(message.contains("two exports are called GedMatchICWs")) << e.what();
    }
}

// The entries, the schema steps and the sample part that the notes show are the ones this test
// adds, and every file the recipes name is in the tree.
TEST(ExtensionNotes, ShowTheEntriesTheTestAddsAndNameFilesOfTheTree) {
    const QString notes = sourceText("docs/ARCHITECTURE.md");
    const QString added = withoutSpace(sourceText("tests/extension/ExtendedCatalog.cpp") +
                                       sourceText("tests/extension/ExtendedSample.cpp"));
    // The sections "Worked example: ...", each up to the next heading of its level.
    static const QRegularExpression section(QStringLiteral("^## Worked example.*?(?=^## |\\z)"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    QString recipes;
    for (auto match = section.globalMatch(notes); match.hasNext();)
        recipes += match.next().captured(0);
    ASSERT_FALSE(recipes.isEmpty());
    static const QRegularExpression codeBlock(QStringLiteral("```cpp\\n(.*?)```"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    for (auto match = codeBlock.globalMatch(recipes); match.hasNext();)
        blocks << match.next().captured(1);
    EXPECT_GE(blocks.size(), 6);
    for (const QString& block : blocks)
        EXPECT_TRUE(added.contains(withoutSpace(block))) << block.toStdString();

    static const QRegularExpression path(
        QStringLiteral("`((?:src|tools|tests|packaging|bench|docs)/[\\w./-]+|README\\.md)`"));
    int named = 0;
    for (auto match = path.globalMatch(recipes); match.hasNext(); ++named) {
        const QString file = match.next().captured(1);
        if (file.contains(QLatin1String("NewFamily")) || file.contains(QLatin1String("Kindred")) ||
            file.contains(QLatin1String("Triangulations")))
            continue; // the files the recipes tell one to make
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KINLOOM_SOURCE_DIR "/") + file))
            << file.toStdString();
    }
    EXPECT_GE(named, 10);
}

} // namespace
} // namespace kinloom::testing
