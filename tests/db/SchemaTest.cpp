#include "db/Schema.h"

#include "AppHarness.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <map>

namespace kinloom::testing {
namespace {

// Every schema object except SQLite's internal ones, in a fixed order, so two reads can be
// compared.
const char* kMaster = "select type, name, tbl_name, sql from sqlite_master where name not like "
                      "'sqlite_%' order by type, name";

QString sqlOf(const QString& db, const QString& table) {
    // Returns the stored CREATE statement for that name, or an empty string when there is no such
    // object, since value(0) on an empty list gives a default QString.
    return queryRows(db, QStringLiteral("select sql from sqlite_master where name='%1'").arg(table))
        .value(0);
}

TEST(Schema, AnEmptyDatabaseGainsEveryTableAndIndexAndASecondOpenChangesNothing) {
    AppHarness h;
    const QString db = h.databasePath();
    createDatabase(db);
    ASSERT_TRUE(h.open(db));

    QStringList expectedTables;
    for (const schema::Table& t : schema::tables())
        expectedTables << QString::fromUtf8(t.name);
    expectedTables.sort();
    EXPECT_EQ(queryRows(db, "select name from sqlite_master where type='table' and name not like "
                            "'sqlite_%' order by name"),
              expectedTables);
    // Keeps the comparison above from passing with an empty schema list.
    EXPECT_FALSE(expectedTables.isEmpty());
    // Opening creates exactly these three indexes.
    EXPECT_EQ(queryRows(db, "select name || ' on ' || tbl_name from sqlite_master where "
                            "type='index' order by name"),
              (QStringList{"IDX_Ancestry_MatchProfile_matchGuid on Ancestry_MatchProfile",
                           "IDX_KLIndividual_PersonId on KLIndividual",
                           "IDX_MH_Ancestors_PersonId on MH_Ancestors"}));
    // Every table carries its declarations exactly as listed.
    for (const schema::Table& t : schema::tables())
        EXPECT_EQ(sqlOf(db, t.name), QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, t.columns));
    EXPECT_EQ(queryRows(db, "PRAGMA page_size"), QStringList{"4096"});
    EXPECT_TRUE(h.ui.messages.isEmpty());

    const QStringList first = queryRows(db, kMaster);
    // Closes only the connection, so the next open goes through the schema steps again.
    h.database().db().close();
    EXPECT_TRUE(h.open(db));
    // The second open adds, drops and rewrites nothing.
    EXPECT_EQ(queryRows(db, kMaster), first);
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(Schema, OlderTablesGainOnlyTheListedColumnsAndOtherTablesStayAsTheyAre) {
    AppHarness h;
    const QString db = h.databasePath();
    // Older shapes of tables: the first three lack columns the schema lists, the last two are left
    // as created.
    createDatabase(db, "create table Ancestry_ICW (Id integer primary key autoincrement not null, "
                       "matchid varchar, icwid varchar, created_date varchar, sharedCentimorgans "
                       "float, confidence float, meiosis integer);"
                       "create table GM_ICW (kita varchar, kitb varchar);"
                       "create table Ancestry_matchGroups (Id integer primary key, testGuid "
                       "varchar);"
                       "create table MeAnd23W_Relatives (Id integer primary key, psid varchar);"
                       "create table GM_Kit (kit_num text);");
    ASSERT_TRUE(h.open(db));
    EXPECT_TRUE(h.ui.messages.isEmpty());

    // The stored declarations show each added column with the type text it was given.
    EXPECT_EQ(sqlOf(db, "Ancestry_ICW"),
              QStringLiteral("CREATE TABLE Ancestry_ICW (Id integer primary key autoincrement not "
                             "null, matchid varchar, icwid varchar, created_date varchar, "
                             "sharedCentimorgans float, confidence float, meiosis integer, "
                             "numSharedSegments integer)"));
    // The added column keeps its type text, here Integer with a capital.
    EXPECT_EQ(sqlOf(db, "GM_ICW"),
              QStringLiteral("CREATE TABLE GM_ICW (kita varchar, kitb varchar, totalCM Integer)"));
    EXPECT_EQ(sqlOf(db, "Ancestry_matchGroups"),
              QStringLiteral("CREATE TABLE Ancestry_matchGroups (Id integer primary key, testGuid "
                             "varchar, longestSegmentCentimorgans float, subjectGender varchar)"));
    // These two tables keep their declarations unchanged.
    EXPECT_EQ(sqlOf(db, "MeAnd23W_Relatives"),
              QStringLiteral("CREATE TABLE MeAnd23W_Relatives (Id integer primary key, psid "
                             "varchar)"));
    EXPECT_EQ(sqlOf(db, "GM_Kit"), QStringLiteral("CREATE TABLE GM_Kit (kit_num text)"));
}

TEST(Schema, AFailingCreateShowsTheEnginesMessageAloneAndStops) {
    AppHarness h;
    const QString db = h.databasePath();
    // An index that already owns the name of a table the schema needs.
    createDatabase(db, "create table other(x); create index GM_Segment on other(x);");
    // Creating the GM_Segment table fails on the name the index already holds.
    EXPECT_FALSE(h.open(db));
    EXPECT_EQ(h.ui.messages,
              QStringList{QStringLiteral("there is already an index named GM_Segment")});
    // GM_ICW is created before GM_Segment and MeAnd23W_FIANew after it, so a count of one shows
    // the open stopped at the failing step.
    EXPECT_EQ(queryRows(db, "select count(*) from sqlite_master where name in "
                            "('GM_ICW','MeAnd23W_FIANew')"),
              QStringList{"1"}); // the step before ran, the one after did not
    // The failure writes nothing to the log and shows no titled message.
    EXPECT_TRUE(h.logText.isEmpty());
    EXPECT_TRUE(h.ui.titles.isEmpty());
}

TEST(Schema, AFailingIndexStopsWithoutAFurtherMessage) {
    AppHarness h;
    const QString db = h.databasePath();
    // A view cannot be indexed.
    createDatabase(db, "create view MH_Ancestors as select 1 as personId;");
    // The index step on MH_Ancestors fails against the view.
    EXPECT_FALSE(h.open(db));
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("views may not be indexed")});
    // KLTree is created after that index, so its absence shows nothing ran past the failure.
    EXPECT_TRUE(queryRows(db, "select name from sqlite_master where name='KLTree'").isEmpty());
}

TEST(Schema, AFileThatIsNoDatabaseAnswersFalseWithTheEnginesMessage) {
    AppHarness h;
    const QString path = h.databasePath(QStringLiteral("notes.db"));
    const QByteArray text("Kinloom notes, not a database\n");
    // Text stands where a database file would be.
    writeBytes(path, text.repeated(100));
    EXPECT_FALSE(h.open(path));
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("file is not a database")});
    // The failed open left the file byte for byte as it was.
    EXPECT_EQ(readBytes(path), text.repeated(100));
    EXPECT_FALSE(h.database().isConnected());
}

// Per table: its quoted column names joined by commas, then its rows in rowid order.
std::map<QString, QStringList> snapshot(const QString& db) {
    // Keyed by table name; the first entry of each list is the column list, which the check reuses
    // to select the same columns.
    std::map<QString, QStringList> tables;
    for (const QString& table : queryRows(db, "select name from sqlite_master where type='table' "
                                              "and name not like 'sqlite_%'")) {
        QStringList names;
        for (const QString& column :
             queryRows(db, QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
            names << QLatin1Char('"') + column + QLatin1Char('"');
        tables[table] =
            QStringList{names.join(',')} +
            queryRows(
                db,
                QStringLiteral("select %1 from \"%2\" order by rowid").arg(names.join(','), table));
    }
    return tables;
}

TEST(Schema, OpeningAndClosingNeverChangesARowOfData) {
    AppHarness h;
    const QString db = h.databasePath();
    // Values include NULL, quotes, non-ASCII text, and negative and fractional numbers.
    createDatabase(db, "create table Ancestry_ICW (Id integer primary key autoincrement not null, "
                       "matchid varchar, icwid varchar, sharedCentimorgans float);"
                       "insert into Ancestry_ICW (matchid, icwid, sharedCentimorgans) values "
                       "('m1', 'i1', 12.5), ('m2', NULL, 0), ('Zoë', 'ß', -1);"
                       "create table GM_ICW (kita varchar, kitb varchar);"
                       "insert into GM_ICW values ('A1', 'B2'), ('A1', 'B3');"
                       "create table MeAnd23W_Relatives (Id integer primary key, Name varchar);"
                       "insert into MeAnd23W_Relatives (Name) values ('O''Brien, \"Pat\"');"
                       "create table Notes_Of_User (t text, n real);"
                       "insert into Notes_Of_User values ('keep me', 3.25);"
                       "create table MH_Ancestors (Id integer primary key, personId varchar);"
                       "insert into MH_Ancestors (personId) values ('p1'), ('p2');");
    // Adds 500 rows so Ancestry_ICW holds more than the few literal rows.
    runSql(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
               "insert into Ancestry_ICW (matchid) select 'bulk' || i from n");
    const auto before = snapshot(db);
    ASSERT_TRUE(h.open(db));
    // The close-time upkeep must not alter data either.
    h.database().closeWithUpkeep();
    EXPECT_TRUE(h.ui.messages.isEmpty());
    h.database().db().close();

    // Tables may have gained columns; the columns and rows that were there are unchanged.
    for (const auto& [table, rows] : before) {
        // Selects only the columns recorded before, so added columns do not disturb the
        // comparison.
        const QStringList now = queryRows(
            db, QStringLiteral("select %1 from \"%2\" order by rowid").arg(rows.first(), table));
        // Prepending the recorded column list lets one comparison cover the whole stored list.
        EXPECT_EQ(QStringList{rows.first()} + now, rows) << table.toStdString();
    }
}

// The page-cache block is sized from these numbers.
TEST(Schema, ASettingIsReadOnlyFromItsOwnNumericStep) {
    const struct {
        const char* pragma;
        // Absent when the schema holds no numeric setting of exactly that name.
        std::optional<long long> value;
    } cases[] = {
        {"page_size", 4096},
        {"cache_size", 20000},
        {"cache", std::nullopt},        // only a prefix of "cache_size"
        {"foreign_keys", std::nullopt}, // set to ON, not a number
        {"mmap_size", std::nullopt},    // never set
    };
    for (const auto& c : cases)
        EXPECT_EQ(schema::setting(c.pragma), c.value) << c.pragma;
}

} // namespace
} // namespace kinloom::testing
