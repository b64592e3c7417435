// kinloom-extract --list and --check: what they say about a database, and that they leave it and
// its folder exactly as they found them.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "db/Schema.h"
#include "export/ExportCatalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

ToolResult extract(const QStringList& arguments) {
    return runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments);
}

// Every entry of a folder with its size, time of last change and a digest of its bytes.
QStringList folderState(const QString& folder) {
    QStringList state;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(entry.filePath());
        QByteArray digest;
        if (entry.isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        state << entry.fileName() + ' ' + QString::number(entry.size()) + ' ' +
                     QString::number(entry.lastModified().toMSecsSinceEpoch()) + ' ' + digest;
    }
    return state;
}

class DatabaseLook : public ::testing::Test {
protected:
    void SetUp() override {
        folder = home.makeFolder("data ü");
        db = folder + "/Kinloom.db";
        // Every table but Ancestry_matchTrees; two FTDNA matches, one FTDNA tree.
        QString script;
        for (const auto& table : schema::tables())
            if (QLatin1String(table.name) != QLatin1String("Ancestry_matchTrees"))
                script += QString::fromStdString(schema::createStatement(table)) + ";\n";
        script += "insert into FTDNA_Matches2 (ekit1, ekit2, Name) values ('K', 'M1', 'Ann'), "
                  "('K', 'M2', 'Bo');"
                  "insert into KLTree (matchID, source) values ('M1', 'FTDNA'), ('M9', 'Other');";
        createDatabase(db, script);
    }
    TempHome home;
    QString folder;
    QString db;
};

TEST_F(DatabaseLook, ListNamesEachExportsTablesAndCountsAndChangesNothing) {
    const QString out = home.home() + "/out";
    const QStringList before = folderState(folder);
    const QString shown = QDir::toNativeSeparators(db);

    const ToolResult some =
        extract({"--db", db, "--out", out, "--list", "Other_Trees", "ftdna_trees"});
    EXPECT_EQ(some.exitCode, 0) << some.err.toStdString();
    EXPECT_EQ(some.err, "");
    // In menu order, whatever the order named.
    EXPECT_EQ(some.out, "Database: " + shown +
                            "\n"
                            "FTDNA_Trees.csv  KLTree, KLIndividual: 1 tree at most\n"
                            "Other_Trees.csv  Ancestry_matchTrees (missing): nothing to read: an "
                            "export adds what is missing, empty\n");

    // Every export once, in menu order; the rows counted where one count gives them.
    const ToolResult all = extract({"--db", db, "--list"});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    QStringList lines = all.out.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.takeFirst(), "Database: " + shown);
    QStringList files;
    for (const QString& line : lines)
        files << line.section(' ', 0, 0);
    QStringList inMenuOrder;
    for (const auto& command : exports::catalog())
        inMenuOrder << command.fileName();
    EXPECT_EQ(files, inMenuOrder);
    EXPECT_TRUE(lines.contains("FTDNA_Relatives.csv       FTDNA_Matches2: 2 rows"))
        << all.out.toStdString();
    EXPECT_TRUE(lines.contains("GedMatch_Relatives.csv    GM_Kit, GM_Match: rows not counted "
                               "without reading them"))
        << all.out.toStdString();

    // Nothing was made or changed: no output folder, no journal, the database as it was.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(folderState(folder), before);
}

// A database in WAL mode that no program has open has no companion files; a reader would make
// them. Neither --list nor --check leaves any.
TEST_F(DatabaseLook, ADatabaseInWalModeIsReadAsItStands) {
    runSql(db, "PRAGMA journal_mode = WAL");
    ASSERT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Kinloom.db"});
    const QStringList before = folderState(folder);
    const ToolResult list = extract({"--db", db, "--list", "FTDNA_Relatives"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.endsWith("FTDNA_Relatives.csv  FTDNA_Matches2: 2 rows\n"))
        << list.out.toStdString();
    const ToolResult check = extract({"--db", db, "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(folderState(folder), before);
}

TEST_F(DatabaseLook, CheckReportsEachProblemAndExitsWithOneOnDamage) {
    runSql(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
               "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome) select 'A' || i, 'B', 1 "
               "from n");
    const ToolResult clean = extract({"--db", db, "--check"});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "No damage found by SQLite's quick check\n");
    EXPECT_EQ(clean.err, "");

    damagePage(db, middleLeafPage(db, "FTDNA_Chromo2"));
    const QStringList before = folderState(folder);
    const ToolResult damaged = extract({"--db", db, "--check"});
    EXPECT_EQ(damaged.exitCode, 1);
    QStringList problems = damaged.out.split('\n');
    ASSERT_EQ(problems.takeLast(), "");
    ASSERT_FALSE(problems.isEmpty());
    for (const QString& problem : problems)
        EXPECT_FALSE(problem.trimmed().isEmpty() || problem.startsWith("***"))
            << damaged.out.toStdString();
    EXPECT_EQ(damaged.err, "kinloom-extract: " + QDir::toNativeSeparators(db) +
                               ": SQLite's quick check found damage (" +
                               QString::number(problems.size()) +
                               (problems.size() == 1 ? " problem)\n" : " problems)\n"));
    EXPECT_EQ(folderState(folder), before);

    // A file that is no database at all is damage too.
    const QString junk = folder + "/junk.db";
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const ToolResult notADatabase = extract({"--db", junk, "--check"});
    EXPECT_EQ(notADatabase.exitCode, 1);
    EXPECT_EQ(notADatabase.out, "file is not a database\n");
}

} // namespace
} // namespace kinloom::testing
