// Inputs the fuzzers of fuzz/ once failed on, kept as ordinary tests.
#include "db/Connection.h"
#include "db/RowSet.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace kinloom::testing {
namespace {

enum class Stored { Text, Blob };

RowSet oneValue(Connection& db, Stored kind, std::string_view bytes) {
    Statement statement = db.prepare("select ?1 as Value");
    const int size = static_cast<int>(bytes.size());
    const int rc =
        kind == Stored::Text
            ? sqlite3_bind_text(statement.handle(), 1, bytes.data(), size, SQLITE_TRANSIENT)
            : sqlite3_bind_blob(statement.handle(), 1, bytes.data(), size, SQLITE_TRANSIENT);
    EXPECT_EQ(rc, SQLITE_OK);
    return RowSet(std::move(statement));
}

// fuzz_row_values: reading a BLOB as text made SQLite report it as TEXT, so its boolean then
// followed the text rule ("9..." read true). A BLOB is false however it was read before.
TEST(FuzzRegressions, ABlobReadsFalseAsABooleanAlsoAfterATextRead) {
    using namespace std::string_literals;
    const std::string values[] = {
        "9\x05\0\0\0\0\0C\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9\xb9raw\\!Bivat"s,
        "true"s,
        " TRUE "s,
        "-0.5"s,
    };
    Connection db(QStringLiteral(":memory:"));
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        RowSet blob = oneValue(db, Stored::Blob, value);
        EXPECT_EQ(blob.bytes(0), value);
        EXPECT_FALSE(blob.boolean(0));
        EXPECT_EQ(blob.text(0),
                  QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        EXPECT_FALSE(blob.boolean("value"));
        EXPECT_EQ(blob.bytes(0), value);

        // The same bytes stored as text are true: the rule differs by the stored type only.
        RowSet text = oneValue(db, Stored::Text, value);
        EXPECT_EQ(text.bytes(0), value);
        EXPECT_TRUE(text.boolean(0));
    }
}

} // namespace
} // namespace kinloom::testing
