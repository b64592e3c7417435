// Exports run several at a time tell and write exactly what a run one after another does.
#include "DatabaseLock.h"
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "export/ExportCatalog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace kinloom::testing {
namespace {

ToolResult extract(const QStringList& arguments,
                   const std::function<void(QProcess&)>& prepare = {}) {
    return runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments, prepare);
}

// Every file of a folder with its bytes, for comparing two output folders.
std::map<QString, QByteArray> contents(const QString& folder) {
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        files[name] = file.readAll();
    }
    return files;
}

std::size_t exportCount() {
    return exports::catalog().size();
}

void plant(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        db = home.makeFolder("db") + "/sample.db";
        const ToolResult made =
            runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", db, "--scale", "1"});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // Runs the same exports one after another and `jobs` at a time (set up by `prepare` when
    // given), each into a folder of its own that starts with `planted`, and expects the same
    // words, status and files.
    void expectSameAsInTurn(const QStringList& arguments, const QString& jobs,
                            const std::map<QString, QByteArray>& planted = {},
                            const std::function<void(QProcess&)>& prepare = {}) {
        SCOPED_TRACE((arguments.join(' ') + " --jobs " + jobs).toStdString());
        const QString inTurn = home.home() + "/in turn " + QString::number(++runs);
        const QString together = home.home() + "/together " + QString::number(runs);
        for (const auto& [name, content] : planted) {
            plant(inTurn + "/" + name, content);
            plant(together + "/" + name, content);
        }
        const ToolResult one =
            extract(QStringList{"--db", db, "--out", inTurn, "--jobs", "1"} + arguments);
        const ToolResult many = extract(
            QStringList{"--db", db, "--out", together, "--jobs", jobs} + arguments, prepare);
        // Messages name the files in their own folders (as the system writes paths).
        EXPECT_EQ(QString(many.out).replace(QDir::toNativeSeparators(together), "<out>"),
                  QString(one.out).replace(QDir::toNativeSeparators(inTurn), "<out>"));
        EXPECT_EQ(QString(many.err).replace(QDir::toNativeSeparators(together), "<out>"),
                  QString(one.err).replace(QDir::toNativeSeparators(inTurn), "<out>"));
        EXPECT_EQ(many.exitCode, one.exitCode);
        EXPECT_EQ(contents(together), contents(inTurn));
        lastRun = one;
        lastFolder = together;
    }

    TempHome home;
    QString db;
    int runs = 0;
    ToolResult lastRun;
    QString lastFolder;
};

TEST_F(Jobs, TellAndWriteWhatARunInTurnDoes) {
    for (const char* jobs : {"2", "5", "64"})
        expectSameAsInTurn({}, jobs);
    EXPECT_EQ(lastRun.exitCode, 0) << lastRun.err.toStdString();
    EXPECT_EQ(contents(lastFolder).size(), exportCount());
    // The default is one per core; the same export twice writes its file twice, in turn.
    expectSameAsInTurn({"FTDNA_Trees", "FTDNA_Segments", "ftdna_trees", "Other_ICWs"}, "3");
    expectSameAsInTurn({"--split-lines", "150", "FTDNA_Trees", "FTDNA_ICWs", "FTDNA_Trees"}, "4",
                       {{"FTDNA_Trees.csv", "earlier"}, {"FTDNA_ICWs_9.csv", "earlier"}});
    EXPECT_TRUE(lastRun.out.contains("Wrote FTDNA_Trees_2.csv")) << lastRun.out.toStdString();
    const ToolResult byDefault = extract({"--db", db, "--out", home.home() + "/default"});
    const ToolResult inTurn =
        extract({"--db", db, "--out", home.home() + "/default", "--jobs", "1"});
    EXPECT_EQ(byDefault.out, inTurn.out);
}

TEST_F(Jobs, ErrorsInsideExportsStopThoseExportsAloneAsInTurn) {
    // MyHeritage_Segments lacks the columns it reads, and its first row comes only after a long
    // count, so the exports after it are under way or finished when it fails. A folder stands at
    // the name of Other_ICWs.csv.
    runSql(db, "drop table MH_Chromo; create view MH_Chromo as select 'a' as guid1, 1 as "
               "chromosome from (with recursive n(i) as (select 1 union all select i + 1 from n "
               "where i < 3000000) select max(i) from n)");
    const std::map<QString, QByteArray> planted = {{"FTDNA_Segments.csv", "earlier"},
                                                   {"MyHeritage_Segments.csv", "earlier"},
                                                   {"MyHeritage_Trees.csv", "earlier"},
                                                   {"Other_ICWs.csv/a file", "earlier"}};
    // Two at a time, and every export at once.
    for (const QString& jobs : {QString("2"), QString::number(exportCount())})
        expectSameAsInTurn({}, jobs, planted);
    EXPECT_EQ(lastRun.exitCode, 1);
    EXPECT_EQ(lastRun.err.count('\n'), 2) << lastRun.err.toStdString();
    EXPECT_TRUE(lastRun.err.contains("The query has no column named guid2"))
        << lastRun.err.toStdString();
    EXPECT_TRUE(lastRun.err.contains("Other_ICWs.csv")) << lastRun.err.toStdString();
    for (const char* stem : {"MyHeritage_Segments", "Other_ICWs"})
        EXPECT_TRUE(lastRun.out.contains(QString("\n%1.csv not written\n----------\n").arg(stem)))
            << lastRun.out.toStdString();
    const auto files = contents(lastFolder);
    EXPECT_EQ(files.size(), exportCount() - 1);
    EXPECT_EQ(files.at("MyHeritage_Segments.csv"), "earlier");
    for (const char* written : {"FTDNA_Segments.csv", "MyHeritage_Trees.csv"})
        EXPECT_NE(files.at(written), "earlier") << written;
    EXPECT_EQ(files.count("Other_Trees.csv"), 1u);

    // A part that cannot be put in place (a folder at its name) fails after the export was
    // written, when its turn comes: the same words as in turn, and the next export still runs.
    expectSameAsInTurn({"--split-lines", "150", "FTDNA_ICWs", "FTDNA_Trees"}, "2",
                       {{"FTDNA_ICWs_2.csv/a file", "earlier"}});
    EXPECT_EQ(lastRun.exitCode, 1);
    EXPECT_EQ(lastRun.err.count('\n'), 1) << lastRun.err.toStdString();
    EXPECT_TRUE(lastRun.err.contains("FTDNA_ICWs_2.csv")) << lastRun.err.toStdString();
    EXPECT_TRUE(lastRun.out.contains("FTDNA_ICWs.csv not written\n----------\n"
                                     "Writing to FTDNA_Trees.csv \n"))
        << lastRun.out.toStdString();
    EXPECT_TRUE(contents(lastFolder).count("FTDNA_Trees_1.csv")) << lastRun.out.toStdString();
}

TEST_F(Jobs, AWriterHoldingTheDatabaseAtTheEndOnlyCostsTheStatistics) {
    // Another program has begun writing: the exports can read, the statistics that closing
    // gathers cannot be written. Without statistics yet, closing does try to gather them.
    ASSERT_EQ(queryRows(db, "select count(*) from sqlite_master where name = 'sqlite_stat1'"),
              QStringList{"0"});
    DatabaseLock writer(db);
    ASSERT_TRUE(writer.reserve());
    expectSameAsInTurn({}, "4");
    EXPECT_EQ(lastRun.exitCode, 0);
    EXPECT_EQ(lastRun.err, "kinloom-extract: " + QDir::toNativeSeparators(db) +
                               ": note: the database's statistics were not updated at the end "
                               "(database is locked); the exports are not affected\n");
    EXPECT_EQ(contents(lastFolder).size(), exportCount());
    EXPECT_FALSE(lastRun.out.contains("not written")) << lastRun.out.toStdString();
}

#ifdef KINLOOM_THREAD_LIMIT_SHIM
// A system that makes fewer threads than the run asks for: the exports run on the threads there
// are, and on the main thread when there is none, and tell and write what a run in turn does.
// SQLite's sorter and the person store meet the same limit.
TEST_F(Jobs, FewerThreadsThanJobsRunTheExportsOnTheThreadsThereAre) {
    for (const char* most : {"0", "1", "3"}) {
        SCOPED_TRACE(std::string("at most ") + most + " threads");
        const auto fewThreads = [most](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("LD_PRELOAD", KINLOOM_THREAD_LIMIT_SHIM);
            environment.insert("KINLOOM_MOST_THREADS", most);
            // A sanitizer runtime wants to be loaded first; the shim comes before it here.
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            process.setProcessEnvironment(environment);
        };
        expectSameAsInTurn({}, "4", {}, fewThreads);
        EXPECT_EQ(lastRun.exitCode, 0) << lastRun.err.toStdString();
        EXPECT_EQ(contents(lastFolder).size(), exportCount());
        expectSameAsInTurn({"--split-lines", "150", "FTDNA_Trees", "FTDNA_ICWs", "Other_Trees"},
                           "3", {{"FTDNA_Trees.csv", "earlier"}}, fewThreads);
    }
}
#endif

#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A limit of the address space (ulimit -v 409600): every thread's stack and the heaps kept per
// thread come out of it, so the exports run at a time must not take it all before their data.
TEST_F(Jobs, UnderALimitOfAddressSpaceTheyTellAndWriteWhatARunInTurnDoes) {
    const auto limited = [](QProcess& process) {
        process.setChildProcessModifier([] {
            const rlimit space{400 << 20, 400 << 20};
            ::setrlimit(RLIMIT_AS, &space);
        });
    };
    for (const char* jobs : {"2", "4", "17"}) {
        expectSameAsInTurn({}, jobs, {}, limited);
        EXPECT_EQ(lastRun.exitCode, 0) << lastRun.err.toStdString();
    }
}
#endif

} // namespace
} // namespace kinloom::testing
