#include "db/QueryTuning.h"

#include "TestDatabase.h"
#include "db/Connection.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kinloom::testing {
namespace {

long long pragma(Connection& db, const char* name) {
    Statement s = db.prepare(std::string("PRAGMA ") + name);
    EXPECT_TRUE(s.step());
    return s.int64(0);
}

// Bytes this process has handed to write calls so far (Linux), or -1 where that is not known.
long long bytesWrittenByProcess() {
#ifdef _WIN32
    return -1; // a Windows program under Wine would read Wine's own counters there
#endif
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// About 3,000 pages of rows whose keys repeat in no particular order.
class QueryTuningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("big.db");
        createDatabase(path, "create table big (Id integer primary key, k1 varchar, k2 varchar, "
                             "filler varchar);"
                             "with recursive n(i) as (select 1 union all select i + 1 from n "
                             "where i < 60000) insert into big select i, printf('K%05d', "
                             "(i * 7919) % 1000), printf('k%05d', (i * 31) % 700), "
                             "printf('%.180d', i) from n;");
    }

    // About how many pages the connection's cache holds after reading the whole table under the
    // given shape (SQLite's count of the cache's bytes, page headers included, over 4096).
    long long pagesHeldAfterScan(QueryShape shape) {
        Connection db(path);
        db.execute("PRAGMA cache_size = 20000");
        int bytes = 0;
        int highest = 0;
        {
            const QueryTuning tuning(db, shape);
            Statement rows = db.prepare("select * from big");
            while (rows.step()) {
            }
            EXPECT_EQ(
                sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &bytes, &highest, 0),
                SQLITE_OK);
        }
        EXPECT_EQ(pragma(db, "cache_size"), 20000) << "the setting was not put back";
        return bytes / 4096;
    }

    std::vector<std::string> sortedKeys(QueryShape shape, long long* threadsDuring = nullptr) {
        Connection db(path);
        db.execute("PRAGMA cache_size = 20000");
        const QueryTuning tuning(db, shape);
        if (threadsDuring) *threadsDuring = pragma(db, "threads");
        std::vector<std::string> keys;
        Statement rows = db.prepare("select k1, k2, filler from big order by k1, k2");
        while (rows.step())
            keys.push_back((rows.text(0) + "|" + rows.text(1)).toStdString());
        return keys;
    }

    struct JoinRun {
        std::vector<std::string> rows;
        long long bytesWritten = 0;
    };

    // Every kit key joined to the rows of "big" that carry it. "big" has no index on k1, so
    // SQLite builds one for the query, as large as the table.
    JoinRun joinThroughBuiltIndex(QueryShape shape) {
        Connection db(path);
        db.execute("PRAGMA cache_size = 20000");
        const char* query = "select * from kits left join big on kits.k = big.k1";
        {
            Statement plan = db.prepare(std::string("explain query plan ") + query);
            std::string steps;
            while (plan.step())
                steps += plan.text(3).toStdString() + "\n";
            EXPECT_NE(steps.find("AUTOMATIC COVERING INDEX"), std::string::npos) << steps;
        }
        JoinRun run;
        const long long before = bytesWrittenByProcess();
        {
            const QueryTuning tuning(db, shape);
            Statement rows = db.prepare(query);
            while (rows.step())
                run.rows.push_back(
                    (rows.text(1) + "|" + rows.text(2) + "|" + rows.text(3) + "|" + rows.text(4))
                        .toStdString());
        }
        run.bytesWritten = bytesWrittenByProcess() - before;
        EXPECT_EQ(pragma(db, "temp_store"), 0) << "the setting was not put back";
        return run;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(QueryTuningTest, AScanHoldsFewPagesWhereLookupsKeepTheWholeTable) {
    EXPECT_LT(pagesHeldAfterScan(QueryShape::Scan), 1000);
    EXPECT_GT(pagesHeldAfterScan(QueryShape::Lookups), 2500);
}

TEST_F(QueryTuningTest, ASortWithHelperThreadsGivesTheSameOrderAndPutsTheSettingsBack) {
    long long threadsDuring = -1;
    const std::vector<std::string> tuned = sortedKeys(QueryShape::SortedScan, &threadsDuring);
    EXPECT_EQ(threadsDuring, QueryTuning::sortHelperThreads());
    EXPECT_EQ(tuned, sortedKeys(QueryShape::Lookups));
    ASSERT_EQ(tuned.size(), 60000u);

    Connection db(path);
    { const QueryTuning tuning(db, QueryShape::SortedScan); }
    EXPECT_EQ(pragma(db, "threads"), 0);
    EXPECT_EQ(pragma(db, "cache_size"), -2000); // SQLite's default, as it was
}

// Such an index outgrows the 2 MB cache SQLite gives it and, in a temporary file, is written and
// read back over and over. Kept in memory, it gives the same rows in the same order.
TEST_F(QueryTuningTest, AJoinThroughABuiltIndexWritesNoTemporaryFileAndKeepsItsOrder) {
    if (bytesWrittenByProcess() < 0) GTEST_SKIP() << "no /proc/self/io here";
    {
        Connection db(path);
        db.execute("create table kits (Id integer primary key, k varchar);"
                   "insert into kits (k) select distinct k1 from big order by k1 desc;"
                   "insert into kits (k) values ('no such key'), ('K00007')");
    }
    const JoinRun inFile = joinThroughBuiltIndex(QueryShape::Lookups);
    const JoinRun inMemory = joinThroughBuiltIndex(QueryShape::BuiltIndexLookups);

    ASSERT_EQ(inFile.rows.size(), 60000u + 1 + 60);
    EXPECT_EQ(inMemory.rows, inFile.rows);
    EXPECT_GT(inFile.bytesWritten, 2'000'000) << "the index never left SQLite's cache";
    EXPECT_LT(inMemory.bytesWritten, 4096) << "a page went to a temporary file";
}

} // namespace
} // namespace kinloom::testing
