/*
 * Tests the sample database generator as a library call and as a command-line program. The
 * generation tests check that output depends only on the settings, that the table pairing services
 * with their parts matches the export catalogue before anything is written, that row counts scale,
 * and that an existing file is replaced only when forced. The SampleDb fixture generates one
 * scale-1 database per suite, and the tests that use it only read it: schema and indexes, trees
 * reached through parent links, MyHeritage link forms, and a list of values chosen to trouble
 * exports. All reads go through queryRows.
 */
#include "SampleDb.h"

#include "TestDatabase.h"
#include "ToolRun.h"
#include "db/Schema.h"
#include "export/Catalog.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

using sampledb::Settings;

// Default Settings are used unless given; the tests build them as {scale, seed}.
QString generateInto(const QTemporaryDir& dir, const QString& name, Settings settings = {}) {
    const QString path = dir.filePath(name);
    sampledb::generate(path.toStdString(), settings);
    return path;
}

// -1 marks a query that returned no row, so it cannot pass for a real count of 0.
std::int64_t count(const QString& db, const QString& sql) {
    const QStringList rows = queryRows(db, sql);
    return rows.isEmpty() ? -1 : rows.front().toLongLong();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so a comparison with expected bytes fails and shows
    // why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One scale-1 database shared by the read-only checks.
class SampleDb : public ::testing::Test {
protected:
    // The folder and its path live on the heap in statics, so one generated file serves every test
    // of the suite and is removed in TearDownTestSuite.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        path_ = new QString(generateInto(*dir_, "sample.db"));
    }
    static void TearDownTestSuite() {
        delete path_;
        delete dir_;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite.
    static const QString& db() { return *path_; }

private:
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString* path_ = nullptr;
};

TEST(SampleDbGeneration, SameSettingsGiveTheSameFileAndAnotherSeedOtherRows) {
    QTemporaryDir dir;
    const QString a = generateInto(dir, "a.db");
    const QString b = generateInto(dir, "b.db");
    // Same scale as a and b, but seed 7, so at least one row must differ.
    const QString c = generateInto(dir, "c.db", Settings{1, 7});
    const QStringList rowsA = dumpAllRows(a);
    EXPECT_EQ(rowsA, dumpAllRows(b));
    EXPECT_NE(rowsA, dumpAllRows(c));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    // Equal rows are not enough: the files must also match byte for byte, page layout and header
    // included.
    EXPECT_TRUE(fa.readAll() == fb.readAll()) << "the two files differ byte for byte";
}

// Every service of the program's catalogue has one part and every part a service; a service
// without a part, a part of no service, or a service with two parts is named, and no database is
// made.
TEST(SampleDbGeneration, EachServiceOfTheCatalogueHasOnePartAndAMismatchWritesNothing) {
    const std::span<const exports::Service> services = exports::catalog().services;
    // The real catalogue and the real parts must give no faults at all.
    EXPECT_EQ(sampledb::partFaults(services, sampledb::serviceParts()), std::vector<std::string>{});

    const std::vector<sampledb::ServicePart> own(sampledb::serviceParts().begin(),
                                                 sampledb::serviceParts().end());
    std::vector<exports::Service> withKindred(services.begin(), services.end());
    // A fifth service, Kindred, is added with no part behind it.
    withKindred.push_back({"Kindred", "KindredMenu", "Kindred", "Kindred", "Kindred"});
    std::vector<sampledb::ServicePart> twice = own, stray = own;
    // Duplicating the first part gives 23andMe two parts, which shows that the first part belongs
    // to 23andMe; dropping it with subspan(1) leaves that service with none.
    twice.push_back(own.front());
    // The stray part borrows the first part's generate function under a name no service has.
    stray.push_back({"Kindred", own.front().generate});
    const struct {
        std::span<const exports::Service> services;
        std::span<const sampledb::ServicePart> parts;
        const char* fault;
    } cases[] = {
        {withKindred, own, "the service Kindred has no part"},
        {services, stray, "the part for Kindred has no service"},
        {services, twice, "the service 23andMe has 2 parts"},
        {services, std::span(own).subspan(1), "the service 23andMe has no part"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(sampledb::partFaults(c.services, c.parts), std::vector<std::string>{c.fault});
        // Each faulty set of contents must make generate throw invalid_argument; the same file
        // name is reused, so any case that left a file behind also fails the existence check.
        const sampledb::Contents contents{c.services, schema::steps(), c.parts};
        EXPECT_THROW(sampledb::generate(dir.filePath("x.db").toStdString(), {}, contents),
                     std::invalid_argument);
        EXPECT_FALSE(QFile::exists(dir.filePath("x.db")));
    }
}

TEST(SampleDbGeneration, RowCountsGrowWithTheScale) {
    QTemporaryDir dir;
    const QString one = generateInto(dir, "one.db");
    // The default seed keeps everything but the scale the same.
    const QString three = generateInto(dir, "three.db", Settings{3, Settings{}.seed});
    for (const char* table : {"FTDNA_Chromo2", "MH_Chromo", "Ancestry_ICW", "FTDNA_Matches2",
                              "MH_Match", "Ancestry_matchGroups", "FTDNA_ICW2", "GM_Segment"}) {
        const QString sql = QStringLiteral("select count(*) from %1").arg(table);
        // Each listed table must hold exactly three times as many rows; a table with no row at all
        // reads -1 against -3 and fails.
        EXPECT_EQ(count(three, sql), 3 * count(one, sql)) << table;
    }
    // The absolute counts pin down the size at scale 1: 2000 FTDNA segments, and 60 FTDNA trees at
    // scale 3, that is 20 per unit of scale.
    EXPECT_EQ(count(one, "select count(*) from FTDNA_Chromo2"), 2000);
    EXPECT_EQ(count(three, "select count(*) from KLTree where source = 'FTDNA'"), 60);
}

TEST(SampleDbGeneration, AnExistingFileIsKeptUnlessForced) {
    QTemporaryDir dir;
    const QString out = dir.filePath("Kinloom.db");
    writeFile(out, "not a database");
    // Without force the call throws runtime_error, and the file's bytes must be left as they were.
    EXPECT_THROW(sampledb::writeSampleDatabase(out.toStdString(), {}, false), std::runtime_error);
    EXPECT_EQ(readFile(out), QByteArray("not a database"));

    sampledb::writeSampleDatabase(out.toStdString(), {}, true);
    EXPECT_EQ(count(out, "select count(*) from MH_Match"), 500);
    // After the forced write the folder holds only Kinloom.db, with no journal or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Kinloom.db"});
}

TEST(SampleDbCommandLine, ExitStatusAndFilesFollowTheArguments) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing.db");
    writeFile(existing, "keep me");
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Usage errors exit with 2: no arguments, --scale without --out, a scale of 0 or not a number,
    // an unknown option, and an existing --out file. The last case checks that both "--scale=1"
    // and "--seed 5" are accepted.
    const Case cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--scale", "1"}, 2},
        {{"--out", dir.filePath("x.db"), "--scale", "0"}, 2},
        {{"--out", dir.filePath("x.db"), "--scale", "two"}, 2},
        {{"--out", dir.filePath("x.db"), "--bogus"}, 2},
        {{"--out", existing}, 2},
        {{"--out", dir.filePath("new.db"), "--scale=1", "--seed", "5"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), c.args).exitCode, c.exitCode)
            << c.args.join(' ').toStdString();
    }
    // The failing runs must not have touched the existing file or created x.db, though three of
    // them named it.
    EXPECT_EQ(readFile(existing), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.db")));
    // The successful run wrote a database that opens and has kits in it.
    EXPECT_GT(count(dir.filePath("new.db"), "select count(*) from GM_Kit"), 0);
}

// The manual page is written by hand: it names every option the help lists, with the same
// limits and default.
TEST(SampleDbCommandLine, TheManualPageNamesEachOptionOfTheHelpWithItsLimits) {
    const ToolResult help = runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    QFile file(QStringLiteral(KINLOOM_MAN_DIR "/kinloom-sample-db.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString page = QString::fromUtf8(file.readAll());

    QStringList named;
    // Options are the help lines that start with two blanks followed by "--" and lower-case
    // letters.
    QRegularExpressionMatchIterator options =
        QRegularExpression(QStringLiteral("^  (--[a-z]+)"), QRegularExpression::MultilineOption)
            .globalMatch(help.out);
    while (options.hasNext())
        named << options.next().captured(1);
    // Asking for at least four options makes a change in the help layout fail the test, rather
    // than leave nothing to check.
    ASSERT_GE(named.size(), 4) << help.out.toStdString();
    // The page writes a hyphen as "\-", so "--out" is looked for as "\-\-out".
    for (const QString& option : named)
        EXPECT_TRUE(page.contains(QString(option).replace('-', QStringLiteral("\\-"))))
            << option.toStdString();
    // "1 to 10000", "default 1", "default 20210101".
    QRegularExpressionMatchIterator limits =
        QRegularExpression(QStringLiteral("1 to \\d+|default \\d+")).globalMatch(help.out);
    // Each limit or default phrase of the help must appear word for word in the page.
    ASSERT_TRUE(limits.hasNext()) << help.out.toStdString();
    while (limits.hasNext()) {
        const QString said = limits.next().captured();
        EXPECT_TRUE(page.contains(said)) << said.toStdString();
    }
}

TEST_F(SampleDb, HasEveryTableAsTheApplicationDeclaresItFilledAndAnOrdinaryJournal) {
    // The stored SQL of each table must be exactly "CREATE TABLE name (columns)" as the schema
    // declares it, and each table must hold rows.
    for (const schema::Table& t : schema::tables()) {
        EXPECT_EQ(
            queryRows(db(),
                      QStringLiteral("select sql from sqlite_master where name='%1'").arg(t.name)),
            QStringList{QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, t.columns)});
        EXPECT_GT(count(db(), QStringLiteral("select count(*) from %1").arg(t.name)), 0) << t.name;
    }
    // These three indexes and no others, in name order.
    EXPECT_EQ(queryRows(db(), "select name || ' on ' || tbl_name from sqlite_master where "
                              "type='index' order by name"),
              (QStringList{"IDX_Ancestry_MatchProfile_matchGuid on Ancestry_MatchProfile",
                           "IDX_KLIndividual_PersonId on KLIndividual",
                           "IDX_MH_Ancestors_PersonId on MH_Ancestors"}));
    // The file uses the delete journal mode, and SQLite's own check finds nothing wrong.
    EXPECT_EQ(queryRows(db(), "PRAGMA journal_mode"), QStringList{"delete"});
    EXPECT_EQ(queryRows(db(), "PRAGMA integrity_check"), QStringList{"ok"});
}

// The persons reachable from a person by parent links, each parent being the first row with its
// id, as the tree exports look them up.
int reachable(const QString& db, const QString& table, const QString& startId) {
    // Breadth-first walk over parent ids; only ids that have a row are counted, so the start
    // person counts itself.
    QSet<QString> seen;
    QStringList queue{startId};
    while (!queue.isEmpty()) {
        const QString id = queue.takeFirst();
        if (seen.contains(id)) continue;
        QString escaped = id;
        // Quotes are doubled because the id is spliced into the SQL text.
        escaped.replace("'", "''");
        const QStringList row = queryRows(
            db, QStringLiteral("select ifnull(fatherId,''), ifnull(motherId,'') from %1 where "
                               "personId = '%2' order by rowid limit 1")
                    .arg(table, escaped));
        // An empty parent id or one with no row ends that branch without being counted: a base
        // whose two parents have no rows gives 1.
        if (row.isEmpty()) continue;
        seen.insert(id);
        // Both parents are queued; a NULL parent comes back as an empty id.
        queue << row.front().section('|', 0, 0) << row.front().section('|', 1, 1);
    }
    return static_cast<int>(seen.size());
}

TEST_F(SampleDb, FtdnaTreesHaveBasePersonsWithPedigreesBehindThem) {
    const QStringList trees =
        queryRows(db(), "select matchID, basePersonId from KLTree where source = 'FTDNA'");
    // 20 FTDNA trees at scale 1, matching the 60 at scale 3.
    ASSERT_EQ(trees.size(), 20);
    for (const QString& tree : trees) {
        const QString match = tree.section('|', 0, 0);
        const QString base = tree.section('|', 1, 1);
        SCOPED_TRACE(match.toStdString());
        const QString matchSql = QString(match).replace("'", "''");
        const auto persons = count(
            db(),
            QStringLiteral("select count(*) from KLIndividual where matchid = '%1'").arg(matchSql));
        // Each tree holds 30 to 60 persons, its base person exactly once, and at least 20 persons
        // reachable from the base.
        EXPECT_GE(persons, 30);
        EXPECT_LE(persons, 60);
        EXPECT_EQ(
            count(db(), QStringLiteral("select count(*) from KLIndividual where matchid = '%1' "
                                       "and personId = '%2'")
                            .arg(matchSql, base)),
            1);
        EXPECT_GE(reachable(db(), "KLIndividual", base), 20);
    }
}

TEST_F(SampleDb, MyHeritageLinksLeadToBasePersonsInEveryStoredForm) {
    const QString prefix = "https://www.myheritage.com/pedigree-tree-";
    int found = 0;
    QSet<QString> forms;
    for (const QString& row : queryRows(db(), "select ifnull(person_url,'') from MH_Match")) {
        if (row.trimmed().isEmpty()) continue;
        QString rest = row;
        // The prefix is looked for in any case, so links written in another case still lose it.
        const auto at = rest.indexOf(prefix, 0, Qt::CaseInsensitive);
        if (at >= 0) rest.remove(at, prefix.size());
        // The id is the 17 characters after the prefix, or the first 17 of the value when there is
        // no prefix.
        const QString id = rest.left(17);
        // Links whose id is not among MH_Ancestors are skipped rather than failed; the minimum of
        // 15 below still applies.
        if (count(db(), QStringLiteral("select count(*) from MH_Ancestors where personId = '%1'")
                            .arg(QString(id).replace("'", "''"))) == 0)
            continue;
        ++found;
        EXPECT_GE(reachable(db(), "MH_Ancestors", id), 20) << row.toStdString();
        // "exact" needs the prefix at the start in its own case; a prefix found in another case,
        // or away from the start, counts as "other case".
        forms << (at < 0 ? "no prefix" : row.startsWith(prefix) ? "exact" : "other case");
    }
    EXPECT_GE(found, 15);
    // All three forms must occur among the links that lead to a person.
    EXPECT_EQ(forms, (QSet<QString>{"exact", "other case", "no prefix"}));
}

TEST_F(SampleDb, HoldsTheAwkwardValuesExportsMustSurvive) {
    // Each query counts rows of one awkward kind: quotes, commas and line breaks in text,
    // non-ASCII names, chromosome 0, 23 and X, duplicate and case-only-different ICW pairs, empty
    // kit ids, dangling references, private persons and mixed date styles. Each kind must occur at
    // least once.
    const char* checks[] = {
        "select count(*) from MeAnd23W_Relatives where Name = 'José Müller'",
        "select count(*) from MeAnd23W_Relatives where FamilySurnames = 'Smith, Van Dyke'",
        "select count(*) from MeAnd23W_FIANew where Chromosome = 'X'",
        "select count(*) from MeAnd23W_FIANew where Chromosome = '0'",
        "select count(*) from MeAnd23W_ICW where id2 like '%\"%' or id2 like '%''%'",
        "select count(*) from FTDNA_Matches2 where Name like '%,%'",
        "select count(*) from FTDNA_Matches2 where Name like '%\"%'",
        "select count(*) from FTDNA_Matches2 where Note like '%' || char(13, 10) || '%'",
        "select count(*) from FTDNA_Matches2 where Email is null",
        "select count(*) from FTDNA_Chromo2 where chromosome = 0",
        "select count(*) from FTDNA_Chromo2 where chromosome = 23",
        "select count(*) from (select 1 from FTDNA_ICW2 group by eKitMatch1, eKitMatch2 "
        "having count(*) > 1)",
        "select count(*) from (select 1 from FTDNA_ICW2 group by lower(eKitMatch1), "
        "lower(eKitMatch2) having count(distinct eKitMatch1 || '|' || eKitMatch2) > 1)",
        "select count(*) from FTDNA_ICW2 where eKitMatch1 = '' and eKitMatch2 = ''",
        "select count(*) from GM_Kit where kit_num not in (select kita from GM_Match)",
        "select count(*) from GM_ICW where kitb like '%\"%'",
        "select count(*) from MH_Match where name = '山田太郎'",
        "select count(*) from MH_Match where person_url is null",
        "select count(*) from MH_ICW where id2 like '%\"%'",
        "select count(*) from Ancestry_matchGroups where paternal = 1 and maternal = 1",
        "select count(*) from Ancestry_matchGroups where paternal = 0 and maternal = 0",
        "select count(*) from Ancestry_matchGroups where note like '%' || char(10) || '%'",
        "select count(*) from Ancestry_matchGroups g where not exists "
        "(select 1 from Ancestry_MatchProfile p where p.matchGuid = g.matchGuid)",
        "select count(*) from (select 1 from Ancestry_MatchProfile group by matchGuid "
        "having count(*) = 2)",
        "select count(*) from Ancestry_MatchProfile where matchName = 'Łukasz Wiśniewski'",
        "select count(*) from Ancestry_matchTrees where relid not glob '[0-9]*'",
        "select count(*) from KLIndividual where personId like '%\"%' and personId in "
        "(select fatherId from KLIndividual)",
        "select count(*) from KLIndividual where personId = 'given'",
        "select count(*) from KLIndividual where given = '<Private>' and ifnull(fatherId, '') = '' "
        "and ifnull(motherId, '') = ''",
        "select count(*) from KLIndividual where given = 'Ann <Private>'",
        "select count(*) from KLIndividual where birthplace like '%\"%,%'",
        "select count(*) from KLIndividual where birthdate glob '[0-9]* [A-Z][a-z][a-z] [0-9]*'",
        "select count(*) from KLIndividual where birthdate glob '[0-9][0-9][0-9][0-9]-*'",
        "select count(*) from KLIndividual where birthdate like 'abt %'",
        "select count(*) from KLIndividual where birthdate is null",
        "select count(*) from KLTree where source <> 'FTDNA'",
        "select count(*) from MH_Ancestors where personId like '%\"%'",
    };
    // The failing query is printed with the failure.
    for (const char* sql : checks)
        EXPECT_GT(count(db(), sql), 0) << sql;
}

} // namespace
} // namespace kinloom::testing
