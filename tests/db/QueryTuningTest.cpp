#include "db/QueryTuning.h"

#include "TestDatabase.h"
#include "db/Connection.h"
#include "db/PageCacheMemory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kinloom::testing {
namespace {

long long pragma(Connection& db, const char* name) {
    Statement s = db.prepare(std::string("PRAGMA ") + name);
    EXPECT_TRUE(s.step());
    return s.int64(0);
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
        memory = reservePageCacheMemory();
        ASSERT_NE(memory, nullptr) << "SQLite started before the page memory was installed";
    }

    // Pages the connection held at once while it read the whole table under the given shape.
    std::size_t pagesHeldDuringScan(QueryShape shape) {
        Connection db(path);
        db.execute("PRAGMA cache_size = 20000");
        const std::size_t before = memory->slotsInUse();
        memory->resetPeak();
        {
            const QueryTuning tuning(db, shape);
            Statement rows = db.prepare("select * from big");
            while (rows.step()) {
            }
        }
        EXPECT_EQ(pragma(db, "cache_size"), 20000) << "the setting was not put back";
        return memory->peakSlotsInUse() - before;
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

    QTemporaryDir dir;
    QString path;
    PageCacheMemory* memory = nullptr;
};

TEST_F(QueryTuningTest, AScanHoldsFewPagesWhereLookupsKeepTheWholeTable) {
    EXPECT_LT(pagesHeldDuringScan(QueryShape::Scan), 1000u);
    EXPECT_GT(pagesHeldDuringScan(QueryShape::Lookups), 2500u);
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

} // namespace
} // namespace kinloom::testing
