#include "AppHarness.h"
#include "DatabaseLock.h"
#include "TestDatabase.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kinloom::testing {
namespace {

using namespace std::chrono;

TEST(Locking, AShortLockIsWaitedForAndALongOneFailsWithTheEnginesMessage) {
    AppHarness h;
    const QString db = h.databasePath();
    createDatabase(db, "create table KLTree (Id integer primary key, name varchar);");

    {
        DatabaseLock lock(db);
        ASSERT_TRUE(lock.take());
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
        DatabaseLock lock(db);
        ASSERT_TRUE(lock.take());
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
