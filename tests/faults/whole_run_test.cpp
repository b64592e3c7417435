// A whole desktop run over a populated database: start-up, every export, quit. Only the schema
// steps and the close-time statements may change the file, and no data row.
#include "FaultSupport.h"
#include "LineFeeds.h"
#include "TestDatabase.h"
#include "export/ExportCatalog.h"

#include <QFile>
#include <algorithm>

namespace kinloom::testing {
namespace {

using WholeRun = FaultFixture;

TEST_F(WholeRun, StartEveryExportAndQuitChangeNoDataRow) {
    writeSampleDatabase(dbPath);
    // Take away what the schema steps restore: an index and a column (with its values).
    runSql(dbPath, "drop index IDX_KLIndividual_PersonId;"
                   "alter table Ancestry_ICW drop column numSharedSegments;");
    const QString original = home.makeFolder("before") + "/Kinloom.db";
    ASSERT_TRUE(QFile::copy(dbPath, original));
    home.makeFolder("Documents/Strandwise");
    writeBytes(home.optionsFile(), ("Kinloom.db\n" + dbPath + "\n" + outDir + "\n").toUtf8());

    app = std::make_unique<App>(ui, log);
    log.subscribe([this](const QString& text) { logText += lineFeeds(text); });
    ASSERT_EQ(app->runGuarded([&] { app->Event_Open(); }), App::Ending::Finished);
    ASSERT_TRUE(app->database().isConnected());
    EXPECT_EQ(runAll(), QStringList{});
    app->database().closeWithUpkeep();
    app.reset();

    EXPECT_EQ(ui.messages, QStringList{});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(logText.count("Writing to "), exportCount());
    for (const auto& command : exports::catalog()) {
        SCOPED_TRACE(command.itemName);
        EXPECT_FALSE(expectWellFormedExport(filePath(command.fileName())).empty());
    }

    const QStringList before = dumpOriginalColumns(original, original);
    const QStringList after = dumpOriginalColumns(original, dbPath);
    EXPECT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] == after[i]) continue;
        ADD_FAILURE() << "first changed row:\n  before: " << before[i].toStdString()
                      << "\n  after:  " << after[i].toStdString();
        break;
    }
    // The schema steps put back what was missing (the column's values are gone for good: NULL);
    // the only other new item is the statistics table that the close-time statements may create.
    const QString items = "select type || ' ' || name from sqlite_master order by name";
    QStringList added = queryRows(dbPath, items);
    for (const QString& item : queryRows(original, items))
        added.removeOne(item);
    added.removeOne("table sqlite_stat1");
    EXPECT_EQ(added, QStringList{"index IDX_KLIndividual_PersonId"});
    EXPECT_EQ(
        queryRows(dbPath, "select count(*) from Ancestry_ICW where numSharedSegments is null"),
        queryRows(original, "select count(*) from Ancestry_ICW"));
}

} // namespace
} // namespace kinloom::testing
