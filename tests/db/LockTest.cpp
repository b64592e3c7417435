#include "AppHarness.h"
#include "TestDatabase.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace kinloom::testing {
namespace {

using namespace std::chrono;

// Another program's connection holding an exclusive lock on the file until released.
class ForeignLock {
public:
    explicit ForeignLock(const QString& path) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db_.reset(raw);
        if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot lock the test database");
    }
    void release() { sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr); }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

TEST(Locking, AShortLockIsWaitedForAndALongOneFailsWithTheEnginesMessage) {
    AppHarness h;
    const QString db = h.databasePath();
    createDatabase(db, "create table KLTree (Id integer primary key, name varchar);");

    {
        ForeignLock lock(db);
        std::thread releaser([&] {
            std::this_thread::sleep_for(milliseconds(800));
            lock.release();
        });
        const bool opened = h.open(db);
        releaser.join();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(h.ui.messages.isEmpty());
    }

    h.app->CloseDatabase();
    {
        ForeignLock lock(db);
        std::thread releaser([&] {
            std::this_thread::sleep_for(milliseconds(6000));
            lock.release();
        });
        const auto start = steady_clock::now();
        const bool opened = h.open(db);
        const auto waited = steady_clock::now() - start;
        releaser.join();
        EXPECT_FALSE(opened);
        EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("database is locked")});
        // It gave up after the busy timeout, not at once.
        EXPECT_GE(waited, milliseconds(4500));
    }
}

} // namespace
} // namespace kinloom::testing
