// Failures that must never cost the user an earlier good export or leave a partial file: damaged
// pages met halfway through a tree walk, an export after a failed open, an interrupted run on a
// file system without anonymous temporary files, an output folder that is a file, and a database
// that can only be read.
#include "FaultSupport.h"
#include "LineFeeds.h"
#include "RootUser.h"
#include "TestDatabase.h"
#include "db/Schema.h"
#include "export/ExportLock.h"
#include "export/ProgramContext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

namespace kinloom::testing {
namespace {

using LostFiles = FaultFixture;

// Makes the person table's personId compare without regard to letter case, so that persons are
// found one by one through its index instead of from memory.
void lookUpPersonsThroughTheIndex(const QString& db, const QString& table) {
    QString create =
        queryRows(db, "select sql from sqlite_master where name = '" + table + "'").value(0);
    ASSERT_TRUE(create.contains("personId varchar")) << create.toStdString();
    create.replace("personId varchar", "personId varchar collate nocase");
    runSql(db, "alter table " + table + " rename to Old; " + create + "; insert into " + table +
                   " select * from Old; drop table Old; create index IDX_" + table +
                   "_PersonId on " + table + " (personId);");
}

TEST_F(LostFiles, DamagedPersonPageStopsTheTreeExportOnceAndKeepsTheEarlierFile) {
    const QString pristine = home.makeFolder("pristine") + "/Kinloom.db";
    writeSampleDatabase(pristine);
    const struct {
        const char* damaged;
        const char* item;
        const char* stem;
        bool throughIndex; // persons found one by one, not from memory
    } cases[] = {
        {"KLIndividual", "FTDNATrees", "FTDNA_Trees", false},
        {"MH_Ancestors", "MyHeritageTrees", "MyHeritage_Trees", false},
        {"KLIndividual", "FTDNATrees", "FTDNA_Trees", true},
        {"IDX_KLIndividual_PersonId", "FTDNATrees", "FTDNA_Trees", true},
        {"IDX_MH_Ancestors_PersonId", "MyHeritageTrees", "MyHeritage_Trees", true},
    };
    for (const auto& c : cases) {
        const QString name = QString("%1%2").arg(c.damaged, c.throughIndex ? " by index" : "");
        SCOPED_TRACE(name.toStdString());
        const QString folder = home.makeFolder("case " + name);
        const QString db = folder + "/Kinloom.db";
        const QString out = home.makeFolder("out " + name);
        ASSERT_TRUE(QFile::copy(pristine, db));
        const QString table = QString(c.stem).startsWith("FTDNA") ? "KLIndividual" : "MH_Ancestors";
        if (c.throughIndex) lookUpPersonsThroughTheIndex(db, table);
        const QString file = out + "/" + c.stem + ".csv";

        ASSERT_EQ(extract({"--db", db, "--out", out, c.stem}).exitCode, 0);
        const QByteArray earlier = readBytes(file);
        ASSERT_GT(earlier.count('\n'), 100);
        const int page = middleLeafPage(db, c.damaged);
        ASSERT_GT(page, 0) << "no leaf page found";
        damagePage(db, page);

        // The command-line tool: one message, the earlier file, exit status 1.
        const ToolResult tool = extract({"--db", db, "--out", out, c.stem});
        EXPECT_EQ(tool.exitCode, 1);
        EXPECT_EQ(tool.err.count("Database Error"), 1) << tool.err.toStdString();
        EXPECT_TRUE(tool.err.contains("database disk image is malformed"))
            << tool.err.toStdString();
        EXPECT_TRUE(tool.out.endsWith(QString("\n%1.csv not written\n----------\n").arg(c.stem)))
            << tool.out.toStdString();
        EXPECT_TRUE(readBytes(file) == earlier) << "the earlier file changed";
        EXPECT_EQ(entries(out), QStringList{QString(c.stem) + ".csv"});

        // The application object as the window uses it: one message for the whole command, and
        // the command ends normally.
        ScriptedUserInterface dialogs;
        StatusLog status;
        App desktop(dialogs, status, commandLineWorkplace(out, db));
        ASSERT_TRUE(desktop.database().OpenDatabase());
        const exports::ExportCommand* command = exports::findExport(c.item);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(desktop.runGuarded(
                      [&] { exports::runExport(desktop.database().exportPlace(), *command); }),
                  App::Ending::Finished);
        EXPECT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join('|').toStdString();
        EXPECT_TRUE(readBytes(file) == earlier) << "the earlier file changed";
        EXPECT_EQ(entries(out), QStringList{QString(c.stem) + ".csv"});
    }
}

// Persons held in memory are read from the table alone: a damaged personId index changes
// nothing in the trees.
TEST_F(LostFiles, DamagedPersonIdIndexLeavesTheTreesFromMemoryWhole) {
    writeSampleDatabase(dbPath);
    const QString out = home.makeFolder("out");
    for (const char* stem : {"FTDNA_Trees", "MyHeritage_Trees"}) {
        ASSERT_EQ(extract({"--db", dbPath, "--out", out, stem}).exitCode, 0);
        ASSERT_GT(readBytes(out + "/" + stem + ".csv").count('\n'), 100);
    }
    const QByteArray ftdna = readBytes(out + "/FTDNA_Trees.csv");
    const QByteArray myHeritage = readBytes(out + "/MyHeritage_Trees.csv");
    for (const char* index : {"IDX_KLIndividual_PersonId", "IDX_MH_Ancestors_PersonId"}) {
        const int page = middleLeafPage(dbPath, index);
        ASSERT_GT(page, 0) << index;
        damagePage(dbPath, page);
    }
    const ToolResult tool =
        extract({"--db", dbPath, "--out", out, "FTDNA_Trees", "MyHeritage_Trees"});
    EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();
    EXPECT_TRUE(readBytes(out + "/FTDNA_Trees.csv") == ftdna);
    EXPECT_TRUE(readBytes(out + "/MyHeritage_Trees.csv") == myHeritage);
}

TEST_F(LostFiles, ExportAfterAFailedOpenTouchesNoFile) {
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    for (const char* item : {"FTDNATrees", "MyHeritageTrees", "FTDNASegments"})
        ASSERT_TRUE(run(item));
    const QStringList before = snapshot(outDir);

    const QString junk = home.makeFolder("junk") + "/not a database.db";
    writeBytes(junk, QByteArray(4096, 'x'));
    ui.queueFile(junk);
    app->options().chooseDatabase();
    EXPECT_FALSE(app->database().OpenDatabase());
    EXPECT_FALSE(app->database().isConnected());
    logText.clear();
    for (const char* item : {"FTDNATrees", "MyHeritageTrees", "FTDNASegments"})
        EXPECT_TRUE(run(item));
    EXPECT_EQ(snapshot(outDir), before);
    EXPECT_EQ(logText, "Writing to FTDNA_Trees.csv \n"
                       "May take a while to process as the ahnentafels need to be constructed\n"
                       "No FTDNA Trees found\n----------\n"
                       "Writing to MyHeritage_Trees.csv \n"
                       "May take a while to process as the ahnentafels need to be constructed\n"
                       "No MyHeritage Trees found\n----------\n"
                       "Writing to FTDNA_Segments.csv \n"
                       "No FTDNA Segments found\n----------\n");
    EXPECT_EQ(readBytes(junk), QByteArray(4096, 'x'));
}

TEST_F(LostFiles, OutputFolderThatIsAFileFallsBackToTheApplicationFolder) {
    writeSampleDatabase(dbPath);
    const QString plainFile = home.home() + "/exports as a file";
    writeBytes(plainFile, "keep me");
    outDir = plainFile; // what the options file's third line names
    open(Front::Desktop);
    EXPECT_TRUE(run("FTDNASegments"));
    EXPECT_TRUE(ui.messages.isEmpty()) << lastMessage().toStdString();
    EXPECT_GT(expectWellFormedExport(home.appFolder() + "/FTDNA_Segments.csv").size(), 100u);
    EXPECT_EQ(readBytes(plainFile), "keep me");
    EXPECT_EQ(app->options().record().OutputFolder, plainFile); // the choice is kept, not rewritten
}

// --- an interrupted run where the saving code must name its temporary file

#ifdef KINLOOM_NO_TMPFILE_SHIM

QStringList temporaryFiles(const QString& folder, const QString& fileName) {
    const QRegularExpression own("^" + QRegularExpression::escape(fileName) +
                                 "\\.kinloom-tmp-[A-Za-z0-9]{6}$");
    return entries(folder).filter(own);
}

class InterruptedRun : public LostFiles {
protected:
    // Enough segments that the export is still writing when the test stops it.
    void SetUp() override { writeManySegmentsDatabase(dbPath); }

    // Starts the tool on FTDNA_Segments with anonymous temporary files hidden from it, and
    // answers once its named temporary file exists.
    bool startUntilTemporaryFile(QProcess& process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", KINLOOM_NO_TMPFILE_SHIM);
        // A sanitizer runtime wants to be loaded first; the shim comes before it here.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        process.setProcessEnvironment(environment);
        process.start(KINLOOM_EXTRACT_PATH, {"--db", dbPath, "--out", outDir, "FTDNA_Segments"});
        if (!process.waitForStarted(10000)) return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
            if (!temporaryFiles(outDir, "FTDNA_Segments.csv").isEmpty()) return true;
            QThread::usleep(200);
        }
        return false;
    }
};

TEST_F(InterruptedRun, SignalsDropTheUnfinishedFileAndKillLeavesOneTheNextRunRemoves) {
    const QString file = outDir + "/FTDNA_Segments.csv";
    writeBytes(file, "the earlier good export\n");

    // SIGHUP: the terminal the run was started from was closed.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess process;
        ASSERT_TRUE(startUntilTemporaryFile(process)) << "no temporary file seen";
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signal);
        EXPECT_TRUE(process.readAllStandardOutput().endsWith(
            "FTDNA_Segments.csv not written\n----------\n"));
        EXPECT_EQ(process.readAllStandardError(), "kinloom-extract: stopped by a signal\n");
        EXPECT_EQ(entries(outDir), QStringList{"FTDNA_Segments.csv"});
        EXPECT_EQ(readBytes(file), "the earlier good export\n");
    }

    // No handler runs for SIGKILL: its temporary file and its lock's file stay behind.
    QProcess killed;
    ASSERT_TRUE(startUntilTemporaryFile(killed)) << "no temporary file seen";
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(30000));
    const QStringList stale = temporaryFiles(outDir, "FTDNA_Segments.csv");
    ASSERT_EQ(stale.size(), 1) << entries(outDir).join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(outDir + "/FTDNA_Segments.csv.kinloom-lock"));
    EXPECT_EQ(readBytes(file), "the earlier good export\n");

    // What killed runs of other exports left: a temporary file, a journal's temporary file and a
    // lock's file.
    const QStringList leftByOthers = {"MyHeritage_Trees.csv.kinloom-tmp-Stale1",
                                      "Other_Trees.csv.kinloom-journal.kinloom-tmp-Stale2",
                                      "GedMatch_ICWs.csv.kinloom-lock"};
    for (const QString& name : leftByOthers)
        writeBytes(outDir + "/" + name, "");
    // Names that only look alike are someone else's and stay: a user's copies too. So do the
    // temporary files of an export that a live run (here, this test) is writing.
    const QStringList others = {
        "FTDNA_Segments.csv.keep",           "FTDNA_Segments.csv.AbCdEf",
        "FTDNA_Segments.csv.backup",         "FTDNA_Segments.csv.orig01",
        "Other_ICWs.csv.kinloom-tmp-AbCdEf", "FTDNA_Segments.csv.bak",
        "Mine.csv.kinloom-tmp-AbCdEf",       "FTDNA_Trees.csv.kinloom-tmp-short"};
    for (const QString& name : others)
        writeBytes(outDir + "/" + name, "not ours");
    const exports::ExportLock live(outDir, "Other_ICWs");

    // A run of another export clears them all, and its own export's are cleared as it starts.
    const ToolResult other = extract({"--db", dbPath, "--out", outDir, "23andMe_Relatives"});
    EXPECT_EQ(other.exitCode, 0) << other.err.toStdString();
    QStringList expected = others;
    expected << "FTDNA_Segments.csv"
             << "Other_ICWs.csv.kinloom-lock";
    expected.sort();
    QStringList left = entries(outDir);
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readBytes(file), "the earlier good export\n");

    const ToolResult next = extract({"--db", dbPath, "--out", outDir, "FTDNA_Segments"});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    left = entries(outDir);
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readBytes(file).count('\n'), 600001);
}

// A closed standard output (the program reading the pipe has ended, as `head` does once it has
// its lines) stops the run as a signal does, and says so where it still can.
TEST_F(InterruptedRun, AClosedStandardOutputStopsTheRunAndDropsTheUnfinishedFile) {
    // FTDNA_ICWs prints a dot every thousand rows: writes that meet the closed pipe.
    runSql(dbPath, "insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2) select eKit1, eKit2 from "
                   "FTDNA_Chromo2;");
    const QString file = outDir + "/FTDNA_ICWs.csv";
    writeBytes(file, "the earlier good export\n");
    // The reader takes the first line, waits until the export writes its file, and ends.
    const QString pipeline =
        R"("$0" "$@" | { IFS= read -r line; printf '%s\n' "$line";
                         until ls -a "$OUT" | grep -q kinloom-tmp; do sleep 0.005; done; }
           exit "${PIPESTATUS[0]}")";
    const ToolResult run = runTool("bash",
                                   {"-c", pipeline, KINLOOM_EXTRACT_PATH, "--db", dbPath, "--out",
                                    outDir, "--jobs", "1", "FTDNA_ICWs", "FTDNA_Segments"},
                                   [&](QProcess& process) {
                                       QProcessEnvironment environment =
                                           QProcessEnvironment::systemEnvironment();
                                       environment.insert("OUT", outDir);
                                       process.setProcessEnvironment(environment);
                                   });
    EXPECT_EQ(run.exitCode, 141);
    EXPECT_EQ(run.out, "Writing to FTDNA_ICWs.csv \n");
    EXPECT_EQ(run.err, "kinloom-extract: stopped: standard output was closed (the program "
                       "reading it ended)\n");
    EXPECT_EQ(entries(outDir), QStringList{"FTDNA_ICWs.csv"});
    EXPECT_EQ(readBytes(file), "the earlier good export\n");
}

TEST_F(InterruptedRun, ASignalDuringASplitExportBesideAnotherKeepsTheEarlierParts) {
    const QStringList earlier = {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"};
    for (const QString& name : earlier)
        writeBytes(outDir + "/" + name, name.toUtf8());
    // The parts go into temporary files that may have no name yet; an open file in the output
    // folder shows that the export is under way.
    const auto writing = [&](qint64 pid) {
        const QDir fds(QString("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd :
             fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().startsWith(QDir(outDir).canonicalPath() + "/")) return true;
        return false;
    };
    QProcess process;
    process.start(KINLOOM_EXTRACT_PATH,
                  {"--db", dbPath, "--out", outDir, "--jobs", "2", "--split-lines", "100000",
                   "FTDNA_Segments", "23andMe_Relatives"});
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    bool seen = false;
    while (clock.elapsed() < 30000 && !(seen = writing(process.processId())) &&
           !process.waitForFinished(0))
        QThread::usleep(200);
    ASSERT_TRUE(seen) << "the export ended before it was seen";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().toStdString();
    // The first export was stopped: as in a run in turn, nothing after it is told.
    EXPECT_TRUE(process.readAllStandardOutput().endsWith(
        "Writing to FTDNA_Segments.csv \nFTDNA_Segments.csv not written\n----------\n"));
    EXPECT_EQ(entries(outDir), earlier);
    for (const QString& name : earlier)
        EXPECT_EQ(readBytes(outDir + "/" + name), name.toUtf8());
}
#endif // KINLOOM_NO_TMPFILE_SHIM

// --- a database that can only be read

TEST_F(LostFiles, ReadOnlyDatabaseWithAnOldSchemaIsReadAsItIs) {
    // Every table but KLTree, GM_ICW without its later column, and none of the indexes.
    QString script;
    for (const auto& table : schema::tables()) {
        const QString name = table.name;
        if (name == "KLTree") continue;
        if (name == "GM_ICW")
            script += "create table GM_ICW (kita varchar, kitb varchar);";
        else
            script += QString::fromStdString(schema::createStatement(table)) + ";";
    }
    script += "insert into GM_Segment (kita, kitb, chromosome, cm, p1, p2, snps) values "
              "('A1', 'B1', 3, 12.25, 100, 200, 700), ('A2', 'B2', 0, 1.0, 1, 2, 3);";

    // Root writes through permission bits, so for root the database lies on a file system
    // mounted read-only; anyone else meets read-only rights.
    QString whyNot;
    std::unique_ptr<SmallDisk> disk;
    QString folder = home.makeFolder("read-only");
    if (runningAsRoot()) {
        disk = SmallDisk::mount(folder, "4m", whyNot);
        if (!disk) GTEST_SKIP() << whyNot.toStdString();
    }
    const QString db = folder + "/Kinloom.db";
    createDatabase(db, script);
    if (disk) {
        ASSERT_TRUE(disk->setReadOnly(true)) << "the kernel refused to remount read-only";
    } else {
        ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup));
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray before = readBytes(db);

    const ToolResult tool =
        extract({"--db", db, "--out", outDir, "GedMatch_Segments", "FTDNA_Trees"});
    if (!disk)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(tool.exitCode, 1); // the missing KLTree is reported
    EXPECT_TRUE(tool.out.startsWith(
        "Writing to GedMatch_Segments.csv \n1 written\n----------\n"
        "Writing to FTDNA_Trees.csv \n"
        "May take a while to process as the ahnentafels need to be constructed\n"
        "No FTDNA Trees found\n----------\n"))
        << tool.out.toStdString();
    // What the database lacks is a note (a user of the tool never sees the status log's first
    // lines); the missing table is the one error.
    const QStringList said = tool.err.split('\n');
    ASSERT_EQ(said.size(), 3) << tool.err.toStdString();
    EXPECT_EQ(said[0],
              "kinloom-extract: " + QDir::toNativeSeparators(db) +
                  ": note: Read-only database: opened for reading only, not added: "
                  "column GM_ICW.totalCM, index IDX_MH_Ancestors_PersonId, table KLTree, "
                  "index IDX_KLIndividual_PersonId, index IDX_Ancestry_MatchProfile_matchGuid");
    EXPECT_TRUE(said[1].contains("no such table: KLTree")) << tool.err.toStdString();
    EXPECT_EQ(readBytes(outDir + "/GedMatch_Segments.csv"),
              "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n"
              "A1,B1,3,100,200,12.2,700\n");
    EXPECT_FALSE(QFile::exists(outDir + "/FTDNA_Trees.csv"));
    EXPECT_TRUE(readBytes(db) == before) << "the read-only database changed";
    EXPECT_EQ(entries(folder), QStringList{"Kinloom.db"});

    // --list says beforehand which export fails for want of a table and why.
    const ToolResult listed = extract({"--db", db, "--list", "GedMatch_Segments", "FTDNA_Trees"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, "Database: " + QDir::toNativeSeparators(db) +
                              "\nRead-only database: an export adds no missing table, column or "
                              "index\n"
                              "FTDNA_Trees.csv        KLTree (missing), KLIndividual: the export "
                              "fails: the database can only be read, so nothing missing is added\n"
                              "GedMatch_Segments.csv  GM_Segment: 2 rows\n");
    EXPECT_TRUE(readBytes(db) == before) << "the read-only database changed";
    EXPECT_EQ(entries(folder), QStringList{"Kinloom.db"});

    // The desktop program's log names what the database lacks, once.
    ScriptedUserInterface dialogs;
    StatusLog status;
    QString text;
    status.subscribe([&](const QString& piece) { text += lineFeeds(piece); });
    App desktop(dialogs, status, commandLineWorkplace(outDir, db));
    ASSERT_TRUE(desktop.database().OpenDatabase()) << dialogs.messages.join('|').toStdString();
    desktop.database().closeWithUpkeep();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    EXPECT_EQ(text.count("Read-only database"), 1);
    EXPECT_TRUE(text.contains(
        "\nRead-only database: opened for reading only, not added: column GM_ICW.totalCM, "
        "index IDX_MH_Ancestors_PersonId, table KLTree, index IDX_KLIndividual_PersonId, "
        "index IDX_Ancestry_MatchProfile_matchGuid\n"))
        << text.toStdString();
    EXPECT_TRUE(readBytes(db) == before) << "the read-only database changed";
}

} // namespace
} // namespace kinloom::testing
