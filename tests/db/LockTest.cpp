/*
 * Checks how opening and closing a database behave while another connection holds a lock on its
 * file. A DatabaseLock taken on the test thread blocks the harness's open, and a helper thread
 * releases it after a set delay, so the open either outlasts the lock or gives up with the
 * engine's own message. The second test closes with quiet upkeep under three conditions and
 * expects any failure to come back as a returned note, never as a UI message, and never after as
 * long a wait as a blocked open.
 */
#include "AppHarness.h"
#include "DatabaseLock.h"
#include "TestDatabase.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace kinloom::testing {
namespace {

using namespace std::chrono;

TEST(Locking, AShortLockIsWaitedForAndALongOneFailsWithTheEnginesMessage) {
    AppHarness h;
    const QString db = h.databasePath();
    createDatabase(db, "create table KLTree (Id integer primary key, name varchar);");

    {
        // The lock is taken before open starts and the releaser only lets it go, so the open is
        // sure to find the file locked.
        DatabaseLock lock(db);
        ASSERT_TRUE(lock.take());
        std::thread releaser([&] {
            std::this_thread::sleep_for(milliseconds(800));
            lock.release();
        });
        // Must succeed with no UI message: the open waits out the 800 ms for which the lock is
        // held.
        const bool opened = h.open(db);
        releaser.join();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(h.ui.messages.isEmpty());
    }

    // The first block left the session connected; closing it makes the second open start from a
    // fresh connection.
    h.database().closeDatabase();
    {
        DatabaseLock lock(db);
        ASSERT_TRUE(lock.take());
        std::thread releaser([&] {
            std::this_thread::sleep_for(milliseconds(6000));
            lock.release();
        });
        const auto start = steady_clock::now();
        // The lock is held for 6 s, longer than this open waits, so the open fails.
        const bool opened = h.open(db);
        const auto waited = steady_clock::now() - start;
        releaser.join();
        EXPECT_FALSE(opened);
        EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("database is locked")});
        // It gave up after the busy timeout, not at once.
        EXPECT_GE(waited, milliseconds(4500));
    }
}

TEST(Locking, TheCloseTimeUpkeepCanBeToldAsANoteInsteadOfAnError) {
    enum class World { AsItWas, WriterHoldsIt, FileDeleted };
    const struct {
        World world;
        std::optional<QString> failure;
    } cases[] = {
        {World::AsItWas, std::nullopt},
        {World::WriterHoldsIt, QStringLiteral("database is locked")},
        {World::FileDeleted, QStringLiteral("attempt to write a readonly database")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.world));
#ifdef _WIN32
        if (c.world == World::FileDeleted) continue; // Windows deletes no file that is open
#endif
        AppHarness h;
        const QString db = h.databasePath();
        createDatabase(db, "create table KLTree (Id integer primary key, name varchar);"
                           "create index KLTree_name on KLTree (name);"
                           "insert into KLTree (name) values ('a'), ('b'), ('c');");
        ASSERT_TRUE(h.open(db));
        // A query that uses an index: closing then wants statistics for its table.
        h.database().db().prepare("select Id from KLTree where name = 'b'").step();
        // Constructed in every case so that it lives until after the close; only the WriterHoldsIt
        // case takes a reservation with it.
        DatabaseLock writer(db);
        if (c.world == World::WriterHoldsIt) {
            ASSERT_TRUE(writer.reserve());
        } else if (c.world == World::FileDeleted) {
            ASSERT_TRUE(QFile::remove(db));
        }

        const auto start = steady_clock::now();
        EXPECT_EQ(h.database().closeWithQuietUpkeep(), c.failure);
        // Even with a writer holding the file, the close must return sooner than the 4.5 s a
        // blocked open takes above.
        EXPECT_LT(steady_clock::now() - start, milliseconds(4500));
        EXPECT_TRUE(h.ui.messages.isEmpty()) << h.ui.messages.join('\n').toStdString();
        // The session counts as closing whatever the upkeep's outcome.
        EXPECT_TRUE(h.database().isClosing());
        if (c.world == World::AsItWas) {
            EXPECT_EQ(queryRows(db, "select tbl from sqlite_stat1 where idx = 'KLTree_name'"),
                      QStringList{"KLTree"});
        }
    }
}

} // namespace
} // namespace kinloom::testing
