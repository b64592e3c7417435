/*
 * Tests RowSet, the forward-only reader over a prepared Statement, and the Connection that opens a
 * database file. RowSet starts on the first row, moves with moveNext until afterLastRow, and finds
 * columns by name without regard to case; values are read with SQLite's own type conversions. The
 * Connection tests check that a missing file is not created and that a file holding no database
 * fails only once something is read from it.
 */
#include "db/RowSet.h"

#include "TestDatabase.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

class RowSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A space and a non-ASCII letter go into the path the connection must open.
        path = dir.path() + QStringLiteral("/rows ü.db");
        createDatabase(path);
        // The member Connection is default-constructed and replaced here once the file exists.
        db = Connection(path);
    }
    RowSet query(const char* sql) { return RowSet(db.prepare(sql)); }

    QTemporaryDir dir;
    QString path;
    Connection db;
};

TEST_F(RowSetTest, FindsColumnsIgnoringLetterCaseAndTheFirstOfTwoNamesWins) {
    db.execute("create table a(id, name); create table b(id, name);"
               "insert into a values (1, 'left'); insert into b values (1, 'right');");
    // Columns come out as MixedCase, a.id, a.name, b.id, b.name; both name columns share a name,
    // and lookup takes index 2, the one from a.
    RowSet rows = query("select 7 as MixedCase, * from a join b on a.id = b.id");
    ASSERT_FALSE(rows.afterLastRow());
    EXPECT_EQ(rows.int64("mixedcase"), 7);
    EXPECT_EQ(rows.int64("MIXEDCASE"), 7);
    EXPECT_EQ(rows.text("NAME"), QStringLiteral("left"));
    EXPECT_EQ(rows.column("name"), 2);
    EXPECT_TRUE(rows.hasColumn("Id"));
    EXPECT_FALSE(rows.hasColumn("nothing"));
    EXPECT_THROW(rows.text("nothing"), MissingColumnError);
}

TEST_F(RowSetTest, StartsOnTheFirstRowAndWalksForwardToTheEnd) {
    db.execute("create table t(v); insert into t values ('one'), ('two');");
    RowSet rows = query("select v from t order by rowid");
    ASSERT_FALSE(rows.afterLastRow());
    EXPECT_EQ(rows.text("v"), QStringLiteral("one"));
    rows.moveNext();
    ASSERT_FALSE(rows.afterLastRow());
    EXPECT_EQ(rows.text("v"), QStringLiteral("two"));
    rows.moveNext();
    EXPECT_TRUE(rows.afterLastRow());
    // Moving past the end is harmless and stays after the last row.
    rows.moveNext();
    EXPECT_TRUE(rows.afterLastRow());

    // An empty result starts already after the last row.
    RowSet empty = query("select v from t where 0");
    EXPECT_TRUE(empty.afterLastRow());
    RowSet closed = query("select v from t");
    // close also leaves the RowSet after its last row.
    closed.close();
    EXPECT_TRUE(closed.afterLastRow());
}

TEST_F(RowSetTest, ReadsValuesWithTheEnginesOwnConversions) {
    const struct {
        const char* literal; // stored in a column without declared type, so it keeps its type
        const char* text;
        std::int64_t integer;
        double real;
        bool boolean;
    } cases[] = {
        {"NULL", "", 0, 0.0, false},
        {"'1850s'", "1850s", 1850, 1850.0, true},
        {"'X'", "X", 0, 0.0, false},
        {"2.9", "2.9", 2, 2.9, true},
        {"-2.9", "-2.9", -2, -2.9, true},
        {"2.5", "2.5", 2, 2.5, true},
        {"0.0", "0.0", 0, 0.0, false},
        {"0", "0", 0, 0.0, false},
        {"7", "7", 7, 7.0, true},
        {"'True'", "True", 0, 0.0, true},
        {"' true '", " true ", 0, 0.0, true},
        {"'TRUE'", "TRUE", 0, 0.0, true},
        {"'1'", "1", 1, 1.0, true},
        {"'0'", "0", 0, 0.0, false},
        {"'abc'", "abc", 0, 0.0, false},
        {"''", "", 0, 0.0, false},
        {"'false'", "false", 0, 0.0, false},
        {"'Zoë'", "Zoë", 0, 0.0, false},
    };
    db.execute("create table t(v)");
    for (const auto& c : cases)
        db.execute(std::string("insert into t values (") + c.literal + ")");

    RowSet rows = query("select v from t order by rowid");
    // The index is found once and reused for every row.
    const int v = rows.column("V");
    for (const auto& c : cases) {
        ASSERT_FALSE(rows.afterLastRow()) << c.literal;
        EXPECT_EQ(rows.text(v), QString::fromUtf8(c.text)) << c.literal;
        // Floats are truncated toward zero (2.9 gives 2, -2.9 gives -2, 2.5 gives 2), and text
        // yields its leading number ('1850s' gives 1850).
        EXPECT_EQ(rows.int64(v), c.integer) << c.literal;
        EXPECT_DOUBLE_EQ(rows.real(v), c.real) << c.literal;
        // boolean is true for a nonzero number or for text that, trimmed, reads true in any letter
        // case: 'True' and ' true ' are true though their int64 is 0.
        EXPECT_EQ(rows.boolean(v), c.boolean) << c.literal;
        rows.moveNext();
    }
    EXPECT_TRUE(rows.afterLastRow());
}

TEST(Connection, NeverCreatesAMissingFileAndNamesTheEnginesReason) {
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/vanished é.db");
    try {
        // Opening a missing file must throw rather than create it.
        Connection db(missing);
        FAIL() << "opened a missing file";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "unable to open database file");
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Connection, AFileThatIsNoDatabaseFailsAtTheFirstRead) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/text.db");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2048 bytes of text where a database header would be.
        file.write(QByteArray(2048, 'x'));
    }
    Connection db(path);
    db.execute("PRAGMA foreign_keys = ON");
    try {
        db.execute("select * from sqlite_master");
        FAIL() << "read a file that is no database";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "file is not a database");
    }
}

} // namespace
} // namespace kinloom::testing
