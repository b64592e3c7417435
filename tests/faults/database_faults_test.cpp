// Faults of the database file: deleted, garbage, truncated, locked by another process.
#include "FaultSupport.h"
#include "SystemWords.h"
#include "TestDatabase.h"
#include "export/ExportCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>

namespace kinloom::testing {
namespace {

using DatabaseFaults = FaultFixture;

const QString kRetryQuestion =
    QStringLiteral("Unable to open database.  Do you want to try again?");
const QString kStartQuestion =
    QStringLiteral("Select Open to select an existing database or Quit to exit.");

QByteArray garbage(qsizetype size) {
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A bad file met at start-up (the desktop program with its options naming the file) and by the
// command-line tool: the user is told, the file is left exactly as it was (or absent), and no
// journal or other file appears beside it.
TEST_F(DatabaseFaults, BadFileAtStartIsReportedAndLeftAsItWas) {
    const QString sample = home.makeFolder("sample") + "/sample.db";
    writeSampleDatabase(sample);
    const QByteArray populated = readBytes(sample);
    home.makeFolder("Documents/Strandwise");

    const struct {
        const char* fault;
        std::optional<QByteArray> content; // nothing: the file does not exist
        QStringList messages;              // shown by the desktop program
        QString question;                  // the question it asks, answered with "Quit"
        int toolExit;
        QString toolError;
    } cases[] = {
        {"deleted", std::nullopt, {}, kStartQuestion, 2, "Kinloom.db: " + noSuchFile()},
        {"garbage",
         garbage(64 * 1024),
         {"file is not a database"},
         kRetryQuestion,
         1,
         "file is not a database"},
        {"truncated mid-page",
         populated.left(populated.size() * 2 / 5 + 1001),
         {"database disk image is malformed"},
         kRetryQuestion,
         1,
         "database disk image is malformed"},
        // SQLite would take an empty file for a new database and write the schema into it.
        {"empty",
         QByteArray(),
         {"The file is empty: it is not a Kinloom database.\n<db>"},
         kRetryQuestion,
         1,
         "The file is empty: it is not a Kinloom database."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString folder = home.makeFolder(QString("db %1").arg(c.fault));
        const QString db = folder + "/Kinloom.db";
        if (c.content) writeBytes(db, *c.content);
        writeBytes(home.optionsFile(), ("Kinloom.db\n" + db + "\n" + outDir + "\n").toUtf8());

        ScriptedUserInterface dialogs;
        StatusLog status;
        {
            App desktop(dialogs, status);
            dialogs.queueAnswer(Answer::Alternate); // "Quit"
            EXPECT_EQ(desktop.runGuarded([&] { desktop.Event_Open(); }), App::Ending::Quit);
            EXPECT_FALSE(desktop.database().isConnected());
        }
        QStringList shown = dialogs.messages;
        shown.replaceInStrings(db, "<db>");
        EXPECT_EQ(shown, c.messages);
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions.front().message, c.question);

        const ToolResult tool = extract({"--db", db, "--out", outDir});
        EXPECT_EQ(tool.exitCode, c.toolExit);
        EXPECT_TRUE(tool.err.contains(c.toolError)) << tool.err.toStdString();
        EXPECT_EQ(tool.out, "");

        if (c.content) {
            EXPECT_TRUE(readBytes(db) == *c.content) << "the database file changed";
        }
        EXPECT_EQ(entries(folder), c.content ? QStringList{"Kinloom.db"} : QStringList{});
        EXPECT_EQ(entries(outDir), QStringList{});
    }
}

// The file is unlinked while the program has it open. The open connection still reads it, so the
// exports run; the file must not come back, and nothing may be written beside it.
TEST_F(DatabaseFaults, DeletedWhileOpenIsNeverRecreated) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows deletes no file that a program holds open";
#endif
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    ASSERT_TRUE(QFile::remove(dbPath));
    rowsAtOpen.clear(); // nothing left to read

    EXPECT_EQ(runAll(), QStringList{});
    EXPECT_EQ(ui.messages, QStringList{});
    for (const QString& name : entries(outDir))
        expectWellFormedExport(filePath(name));
    EXPECT_EQ(entries(outDir).size(), exportCount());
    // Refreshing the statistics at quit would write, which the engine refuses for a file that is
    // gone: the close-time statement's own message, and the file stays gone.
    app->database().closeWithUpkeep();
    EXPECT_EQ(ui.messages,
              QStringList{"dbExecute Database Error: attempt to write a readonly database"});
    app.reset();
    EXPECT_EQ(entries(QFileInfo(dbPath).path()), QStringList{});
}

// The file is cut short, mid-page, while the program has it open. The engine notices at the
// next query: every export reports the damage and finds nothing, and every earlier export file
// stays as it was. The database file is not written to.
TEST_F(DatabaseFaults, TruncatedWhileOpenKeepsEveryEarlierFile) {
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    QFile file(dbPath);
    ASSERT_TRUE(file.resize(file.size() / 2 + 777));
    rowsAtOpen.clear(); // unreadable now; the bytes are compared instead
    const QByteArray truncated = readBytes(dbPath);
    for (const auto& command : exports::catalog())
        writeBytes(filePath(command.fileName()), "the earlier good export\n");
    const auto before = snapshot(outDir);

    EXPECT_EQ(runAll(), QStringList{});
    const QString damaged =
        QStringLiteral("App.GetData Database Error: database disk image is malformed");
    EXPECT_EQ(ui.messages, QStringList(exportCount(), damaged));
    for (const auto& command : exports::catalog())
        EXPECT_TRUE(
            logText.contains(QStringLiteral("No %1 %2 found\n")
                                 .arg(QLatin1String(command.service), QLatin1String(command.kind))))
            << command.itemName;
    EXPECT_EQ(snapshot(outDir), before);

    app->database().closeWithUpkeep();
    EXPECT_EQ(lastMessage(), "dbExecute Database Error: database disk image is malformed");
    app.reset();
    EXPECT_TRUE(readBytes(dbPath) == truncated) << "the database file changed";
    EXPECT_EQ(entries(QFileInfo(dbPath).path()), QStringList{"Kinloom.db"});
}

// Another process (the sqlite3 shell) holds an exclusive lock on the file for a while.
class ForeignLock {
public:
    // Starts the holder; false when the shell is missing or the lock did not take effect.
    bool start(const QString& db, double seconds) {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty()) return false;
        process_.start(shell, {db});
        if (!process_.waitForStarted()) return false;
        // The shell waits out the moments in which the checks below read the file.
        process_.write(QStringLiteral(".timeout 5000\nBEGIN EXCLUSIVE;\n.shell sleep %1\nCOMMIT;\n"
                                      ".quit\n")
                           .arg(seconds)
                           .toUtf8());
        // Without an event loop the script reaches the shell only through these waits.
        if (!process_.waitForBytesWritten(5000)) return false;
        process_.closeWriteChannel();
        // Locked once another connection cannot even read. A loaded machine (the sanitizer run,
        // other tests alongside) can take seconds to start the shell.
        for (int i = 0; i < 1000; ++i) {
            if (!canRead(db)) return true;
            QThread::msleep(10);
        }
        return false;
    }
    ~ForeignLock() {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(15000))
            process_.kill();
    }

private:
    static bool canRead(const QString& db) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const int rc =
            sqlite3_exec(raw, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close_v2(raw);
        return rc == SQLITE_OK;
    }
    QProcess process_;
};

// Shorter than the busy timeout of 5 s, the export waits and writes its file; longer, its query
// fails with the engine's message, reported as nothing found, and the earlier file stays.
TEST_F(DatabaseFaults, LockByAnotherProcessIsWaitedForUpToTheBusyTimeout) {
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    const QByteArray earlier = "the earlier good export\n";
    const struct {
        double seconds;
        bool written;
    } cases[] = {{1.0, true}, {6.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        writeBytes(filePath("FTDNA_Relatives.csv"), earlier);
        ui.messages.clear();
        logText.clear();
        ForeignLock lock;
        if (!lock.start(dbPath, c.seconds)) GTEST_SKIP() << "the sqlite3 shell could not lock";
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(run("FTDNARelatives"));
        if (c.written) {
            EXPECT_EQ(ui.messages, QStringList{});
            EXPECT_EQ(expectWellFormedExport(filePath("FTDNA_Relatives.csv")).size(), 500u);
            EXPECT_TRUE(logText.endsWith("500 written\n----------\n")) << logText.toStdString();
        } else {
            EXPECT_GE(waited.elapsed(), 4500);
            EXPECT_EQ(ui.messages, QStringList{"App.GetData Database Error: database is locked"});
            EXPECT_EQ(logText, "Writing to FTDNA_Relatives.csv \nNo FTDNA Relatives found\n"
                               "----------\n");
            EXPECT_EQ(readBytes(filePath("FTDNA_Relatives.csv")), earlier);
        }
        EXPECT_EQ(entries(outDir), QStringList{"FTDNA_Relatives.csv"});
    }
}

} // namespace
} // namespace kinloom::testing
