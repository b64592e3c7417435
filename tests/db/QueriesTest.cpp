/*
 * Tests the session's query and change calls against a small people table: how runQuery answers
 * rows, none or an error message, how dbExecute, AddColumn and CreateIndex report Done or Failed,
 * and what closing with upkeep runs. StatementTrace hooks SQLite's statement trace on the
 * session's connection so a test can see which statements a call actually ran. Failures show up as
 * lines in the harness's UI messages, with a prefix naming the call for queries and dbExecute, and
 * the engine's bare text for AddColumn and CreateIndex.
 */
#include "AppHarness.h"
#include "TestDatabase.h"
#include "core/Query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kinloom::testing {
namespace {

using Change = DatabaseSession::Change;

// Collects every statement the connection under test runs.
class StatementTrace {
public:
    explicit StatementTrace(sqlite3* db) : db_(db) {
        // With SQLITE_TRACE_STMT, record is called as each statement starts, with this passed back
        // as the context.
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    // Removes the callback before this object goes away, since the callback holds a pointer to it.
    ~StatementTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    QStringList statements;

private:
    // For SQLITE_TRACE_STMT the last argument is the statement's UTF-8 text.
    static int record(unsigned, void* self, void*, void* sql) {
        static_cast<StatementTrace*>(self)->statements
            << QString::fromUtf8(static_cast<char*>(sql));
        return 0;
    }
    sqlite3* db_;
};

class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        path = h.databasePath();
        createDatabase(path, "create table people (Id integer primary key, Name varchar);"
                             "insert into people (Name) values ('Ann'), ('Bo');");
        ASSERT_TRUE(h.open(path));
        // Clears what opening put in ui.cursors, so each test starts with an empty list.
        h.ui.cursors.clear();
    }

    // A query as every export runs it: through runQuery, on what the session lends an export.
    std::optional<RowSet> query(const QString& sql) {
        const ExportPlace place = h.database().exportPlace();
        return runQuery(place.database, sql, place.ui).rows;
    }

    AppHarness h;
    QString path;
};

TEST_F(Queries, AQueryAnswersRowsOrNoneForAnEmptyResult) {
    auto rows = query("select Name from people order by Id");
    ASSERT_TRUE(rows);
    // Column names match regardless of letter case.
    EXPECT_EQ(rows->text("name"), QStringLiteral("Ann"));
    rows->moveNext();
    EXPECT_EQ(rows->text("NAME"), QStringLiteral("Bo"));

    // KLTree exists because opening adds the schema, but it has no rows, so this answers none like
    // the filtered query below, with no message.
    EXPECT_FALSE(query("select * from KLTree"));
    EXPECT_FALSE(query("select Name from people where Id > 5"));
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST_F(Queries, AQueryReportsADatabaseErrorAndAnswersNone) {
    EXPECT_FALSE(query("selec Name from people"));
    // The engine's message follows a prefix naming the query path.
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral(
                                 "App.GetData Database Error: near \"selec\": syntax error")});
    EXPECT_FALSE(query("select nope from people"));
    EXPECT_EQ(h.ui.messages.last(),
              QStringLiteral("App.GetData Database Error: no such column: nope"));
}

TEST_F(Queries, AQueryWhileNotConnectedOrClosingNeverReachesTheDatabase) {
    h.database().closeDatabase();
    // Even a malformed statement gives no message, so nothing reaches the database after
    // closeDatabase.
    EXPECT_FALSE(query("selec broken"));
    EXPECT_FALSE(query("select Name from people"));
    ASSERT_TRUE(h.open(h.databasePath()));
    // After closeWithUpkeep the session is closing, and queries are refused the same silent way.
    h.database().closeWithUpkeep();
    EXPECT_FALSE(query("selec broken"));
    EXPECT_FALSE(query("select Name from people"));
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST_F(Queries, DbExecuteAnswersSuccessAndReportsFailure) {
    EXPECT_EQ(h.database().dbExecute("update people set Name = 'Cy' where Id = 2"), Change::Done);
    EXPECT_EQ(h.database().dbExecute("drop table nothing_here"), Change::Failed);
    EXPECT_EQ(h.ui.messages,
              QStringList{QStringLiteral("dbExecute Database Error: no such table: nothing_here")});
    // Read through a separate connection, so the update is in the file.
    EXPECT_EQ(queryRows(path, "select Name from people order by Id"), (QStringList{"Ann", "Cy"}));
}

TEST_F(Queries, AddColumnAnswersFailedOnlyWhenAddingFailed) {
    {
        StatementTrace trace(h.database().db().handle());
        // A column that already exists answers Done without altering the table.
        EXPECT_EQ(h.database().AddColumn("Name", "people", "varchar"), Change::Done);
        EXPECT_TRUE(trace.statements.isEmpty()); // the probe is prepared, not run
    }
    EXPECT_EQ(h.database().AddColumn("Born", "people", "bigint"), Change::Done);
    EXPECT_EQ(queryRows(path, "select name, type from pragma_table_info('people')"),
              (QStringList{"Id|INTEGER", "Name|varchar", "Born|bigint"}));
    EXPECT_TRUE(h.ui.messages.isEmpty());

    EXPECT_EQ(h.database().AddColumn("x", "NoSuchTable", "integer"), Change::Failed);
    // Unlike dbExecute, the failure message is the engine's text without a prefix.
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("no such table: NoSuchTable")});
}

TEST_F(Queries, CreateIndexAnswersFailedOnlyWhenCreatingFailed) {
    EXPECT_EQ(h.database().CreateIndex("IDX_people_Name", "people (Name)"), Change::Done);
    // Creating an existing index again still answers Done.
    EXPECT_EQ(h.database().CreateIndex("IDX_people_Name", "people (Name)"), Change::Done);
    // MH_Ancestors and this index already come with the schema that opening adds, so this answers
    // Done too.
    EXPECT_EQ(h.database().CreateIndex("IDX_MH_Ancestors_PersonId", "MH_Ancestors (personId)"),
              Change::Done);
    EXPECT_TRUE(h.ui.messages.isEmpty());
    // Only one index of that name exists, so the repeat created nothing.
    EXPECT_EQ(queryRows(path, "select count(*) from sqlite_master where name='IDX_people_Name'"),
              QStringList{"1"});

    EXPECT_EQ(h.database().CreateIndex("IDX_bad", "people (NoColumn)"), Change::Failed);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("no such column: NoColumn")});
}

TEST_F(Queries, ClosingRunsTheMaintenanceOnceAndOnlyWhileConnected) {
    StatementTrace trace(h.database().db().handle());
    h.database().closeWithUpkeep();
    // The upkeep sets an analysis limit before optimize; only the first two statements are
    // checked.
    EXPECT_EQ(trace.statements.mid(0, 2),
              (QStringList{"PRAGMA analysis_limit=400", "PRAGMA optimize"}));
    EXPECT_TRUE(h.database().isClosing());
    const auto count = trace.statements.size();
    h.database().closeWithUpkeep();
    // A second close runs no further statement.
    EXPECT_EQ(trace.statements.size(), count);
    EXPECT_TRUE(h.ui.messages.isEmpty());
    EXPECT_FALSE(query("select Name from people"));
}

TEST_F(Queries, ClosingWhileNotConnectedRunsNoStatementButStillCloses) {
    StatementTrace trace(h.database().db().handle());
    h.database().closeDatabase();
    h.database().closeWithUpkeep();
    // Nothing ran through the handle after closeDatabase, not even the upkeep.
    EXPECT_TRUE(trace.statements.isEmpty());
    EXPECT_TRUE(h.database().isClosing());
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

} // namespace
} // namespace kinloom::testing
