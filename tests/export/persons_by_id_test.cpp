// Persons found by id from memory must be exactly the rows SQL's own lookup finds: the lowest
// rowid among the rows whose personId equals the id by "=", with the column's declared type and
// collation, and every field read the same way.
#include "ExportFixture.h"
#include "db/Statement.h"
#include "export/AncestorWalk.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace kinloom::testing {
namespace {

using PersonsById = ExportFixture;

// Puts back the default, stores built on a second thread, for the tests that follow.
struct SecondThreadAgain {
    ~SecondThreadAgain() { exports::PersonStore::buildOnReadingThread(false); }
};

// Rows chosen for what a byte-wise lookup could get wrong: the same id at a lower rowid inserted
// later, ids differing only in letter case or a trailing blank, numbers, a real, a blob, NULL,
// empty and blank ids, invalid UTF-8; fields holding numbers, NULL and a blob.
const char* const kRows =
    "(9, 'A', 'late A', 's', '1 Jan 1850', NULL, 'p', 'q', 'F', 'M'),"
    "(3, 'A', 'early A', NULL, 1901, 12.5, 'a, b', '\"q\"', 7, x'4d'),"
    "(4, 'a', 'lower a', 's', '', '', '', '', 'A', ''),"
    "(5, 'A ', 'A blank', 's', '', '', '', '', ' ', ' '),"
    "(6, 5, 'int five', 's', '', '', '', '', '', ''),"
    "(7, '05', 'text 05', 's', '', '', '', '', '', ''),"
    "(2, 5.0, 'real five', 's', '', '', '', '', '', ''),"
    "(10, x'41', 'blob A', 's', '', '', '', '', '', ''),"
    "(11, NULL, 'null id', 's', '', '', '', '', '', ''),"
    "(12, '', 'empty', 's', '', '', '', '', '', ''),"
    "(13, ' ', 'blank', 's', '', '', '', '', '', ''),"
    "(14, cast(x'41ff' as text), 'bad utf-8', cast(x'c328' as text), '', '', '', '', '', ''),"
    "(15, '\xc3\x85SA', 'upper', 's', '', '', '', '', '', ''),"
    "(16, '\xc3\xa5sa', 'lower', '<Private>', '', '', '', '', '', '')";

const std::vector<std::string> kProbes = {
    "A", "a", "A ",       " A",         "5",          "05",         "5.0",    "5.00",
    "",  " ", "\x41\xff", "\xc3\x85SA", "\xc3\xa5sa", "\xc3\xa5SA", "missing"};

// Many rows of a few ids each, in random storage classes and rowid order.
QString generatedRows(std::vector<std::string>& probes) {
    std::mt19937 random(20261213);
    const char* const ids[] = {"x", "X", "x ", "1", "01", "1.0", "-1", "\xe2\x82\xac", "y\xfe"};
    std::vector<int> rowids(600);
    std::iota(rowids.begin(), rowids.end(), 1000);
    std::shuffle(rowids.begin(), rowids.end(), random);
    QString sql;
    for (int i = 0; i < 600; ++i) {
        const std::string id = ids[random() % std::size(ids)];
        const QString text = QString::fromLatin1(QByteArray::fromStdString(id).toHex());
        QString value;
        switch (random() % 4) {
        case 0:
            value = "cast(x'" + text + "' as text)";
            break;
        case 1:
            value = "x'" + text + "'";
            break;
        case 2:
            value = "cast(cast(x'" + text + "' as text) as numeric)";
            break;
        default:
            value = random() % 8 ? "cast(x'" + text + "' as text)" : QString("NULL");
        }
        sql += QString(",(%1, %2, 'g%3', 's', '', '', '', '', '%4', '')")
                   .arg(rowids[static_cast<std::size_t>(i)])
                   .arg(value)
                   .arg(i)
                   .arg(ids[random() % std::size(ids)]);
        probes.push_back(id);
    }
    return sql;
}

TEST_F(PersonsById, AnswersAsTheSqlLookupForEveryDeclaration) {
    const struct {
        const char* declaration;
        bool indexed;
        bool inMemory; // whether bytes alone can decide, so the table is held in memory
        // The declaration after the rows are in: only so does a varchar column hold numbers,
        // which SQL compares as their texts where no index answers.
        const char* editedTo = nullptr;
    } cases[] = {
        {"varchar", true, true},
        {"varchar", false, true},
        {"", true, true}, // no type: blob affinity, numbers stay numbers
        {"text collate binary", true, true},
        {"integer", true, false},
        {"numeric", true, false},
        {"varchar collate nocase", true, false},
        {"text collate rtrim", true, false},
        {"", true, false, "varchar"},
        {"", false, false, "varchar"},
    };
    std::vector<std::string> probes = kProbes;
    const QString rows = QString(kRows) + generatedRows(probes);
    open();
    SecondThreadAgain restore;
    for (const auto& c : cases)
        for (const bool oneThread : {false, true}) {
            exports::PersonStore::buildOnReadingThread(oneThread);
            SCOPED_TRACE(std::string(c.declaration) + (c.indexed ? ", indexed" : ", no index") +
                         (c.editedTo ? std::string(", edited to ") + c.editedTo : "") +
                         (oneThread ? ", built on the reading thread" : ""));
            app->database().db().execute("drop table if exists T");
            app->database().db().execute(
                QString("create table T (personId %1, given varchar, surname varchar, "
                        "birthdate varchar, deathdate varchar, birthplace varchar, "
                        "deathplace varchar, fatherId varchar, motherId varchar)")
                    .arg(c.declaration)
                    .toStdString());
            if (c.indexed) app->database().db().execute("create index T_personId on T (personId)");
            app->database().db().execute(
                ("insert into T (rowid, personId, given, surname, birthdate, deathdate, "
                 "birthplace, deathplace, fatherId, motherId) values " +
                 rows)
                    .toStdString());
            if (c.editedTo)
                // On another connection, whose change of the schema makes this one read it again.
                runSql(dbPath,
                       QString("pragma writable_schema = on;"
                               "update sqlite_master set sql = replace(sql, 'personId %1,', "
                               "'personId %2,') where name = 'T';"
                               "pragma writable_schema = off;"
                               "create table Bump (x); drop table Bump;")
                           .arg(c.declaration, c.editedTo));

            exports::PersonLookup sql(app->database().db(), "T",
                                      "personId = ? order by rowid limit 1");
            exports::PersonsById byId(app->database().db(), "T");
            std::size_t found = 0;
            for (const std::string& id : probes) {
                SCOPED_TRACE(QByteArray::fromStdString(id).toHex().toStdString());
                exports::PersonLine expected, actual;
                const bool sqlFound = sql.find(id, expected);
                ASSERT_EQ(byId.find(id, actual), sqlFound);
                if (!sqlFound) continue;
                ++found;
                EXPECT_EQ(actual.csv, expected.csv);
                EXPECT_EQ(actual.fatherId, expected.fatherId);
                EXPECT_EQ(actual.motherId, expected.motherId);
                EXPECT_EQ(actual.withheld, expected.withheld);
                EXPECT_EQ(actual.noParentIds, expected.noParentIds);
            }
            EXPECT_GT(found, 10u); // the probes meet persons, not only misses
            EXPECT_EQ(byId.holdsTableInMemory(), c.inMemory);
        }
}

// A table many times larger than one batch of rows handed between the threads, so that batches
// queue up and the hash table grows several times while it is built.
TEST_F(PersonsById, ManyBatchesGiveWhatTheSqlLookupGives) {
    open();
    app->database().db().execute(
        "create table T (personId varchar, given varchar, surname varchar, "
        "birthdate varchar, deathdate varchar, birthplace varchar, "
        "deathplace varchar, fatherId varchar, motherId varchar)");
    app->database().db().execute("create index T_personId on T (personId)");
    std::mt19937 random(1213);
    std::vector<int> rowids(40000);
    std::iota(rowids.begin(), rowids.end(), 1);
    std::shuffle(rowids.begin(), rowids.end(), random);
    {
        app->database().db().execute("begin");
        Statement insert = app->database().db().prepare(
            "insert into T (rowid, personId, given, surname, birthdate, deathdate, birthplace, "
            "deathplace, fatherId, motherId) values (?, ?, ?, 's', '1 May 1850', '', ?, '', ?, "
            "'')");
        for (std::size_t i = 0; i < rowids.size(); ++i) {
            const std::string id = "p" + std::to_string(random() % 25000);
            insert.bindInt64(1, rowids[i]);
            if (i % 50 == 0)
                insert.bindBlob(2, id); // never equal to a bound text
            else
                insert.bindText(2, id);
            insert.bindText(3, "given " + std::to_string(i) + std::string(random() % 120, 'x'));
            insert.bindText(4, i % 7 ? "Oslo" : "Oslo, \"Norway\"");
            insert.bindText(5, "p" + std::to_string(random() % 25000));
            insert.step();
            insert.reset();
        }
        app->database().db().execute("commit");
    }
    SecondThreadAgain restore;
    for (const bool oneThread : {false, true}) {
        SCOPED_TRACE(oneThread ? "built on the reading thread" : "built on a second thread");
        exports::PersonStore::buildOnReadingThread(oneThread);
        exports::PersonLookup sql(app->database().db(), "T", "personId = ? order by rowid limit 1");
        exports::PersonsById byId(app->database().db(), "T");
        std::size_t found = 0;
        for (int n = 0; n < 25100; ++n) {
            const std::string id = "p" + std::to_string(n);
            exports::PersonLine expected, actual;
            const bool sqlFound = sql.find(id, expected);
            ASSERT_EQ(byId.find(id, actual), sqlFound) << id;
            sql.release();
            if (!sqlFound) continue;
            ++found;
            ASSERT_EQ(actual.csv, expected.csv) << id;
            ASSERT_EQ(actual.fatherId, expected.fatherId) << id;
        }
        EXPECT_GT(found, 15000u);
        EXPECT_TRUE(byId.holdsTableInMemory());
    }
}

} // namespace
} // namespace kinloom::testing
