/*
 * Drives Event_Open and OpenDatabase from start to finish through AppHarness, with real SQLite
 * files made by createDatabase. A remembered database that opens connects without any dialog.
 * Otherwise the start question and an open-file dialog in the remembered folder come first, and
 * the chosen name and path are saved. A file that exists but cannot be opened is retried as it is
 * after each Yes, until it opens or the user quits. Each outcome is checked in the recorded UI
 * calls, the log text, the options file bytes and the connection state.
 */
#include "AppHarness.h"
#include "TestDatabase.h"
#include "core/Errors.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"

#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Message of the question asked after a failed open.
const QString kRetryMessage = QStringLiteral("Unable to open database.  Do you want to try again?");

// Expected options file bytes: the name, the path and the output folder, each followed by a
// newline; output defaults to an empty line.
QByteArray optionsText(const QString& name, const QString& path, const QString& output = {}) {
    return (name + QLatin1Char('\n') + path + QLatin1Char('\n') + output + QLatin1Char('\n'))
        .toUtf8();
}

TEST(Startup, FirstStartAsksForTheDatabaseOpensItAndReportsInTheLog) {
    AppHarness h;
    const QString db = native(h.databasePath());
    createDatabase(db);
    // Open in the start question, then the file dialog returns db.
    h.ui.queueAnswer(Answer::Action);
    h.ui.queueFile(db);

    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Finished);
    EXPECT_TRUE(h.database().isConnected());
    EXPECT_TRUE(h.ui.messages.isEmpty());
    // The window title holds the native database path in parentheses.
    EXPECT_EQ(h.ui.titles, QStringList{QStringLiteral("Kinloom DB Extract (") + db + ")"});
    EXPECT_EQ(h.ui.footers, QStringList{QStringLiteral("Extract 2026r01")});
    // The log names the database, then the output folder (the app folder while none is set), the
    // prompt and the dashed separator.
    EXPECT_EQ(h.logText, QStringLiteral("Database: ") + db +
                             "\nOutput to: " + native(h.home.appFolder()) +
                             "\nSelect export option from top menu\n----------\n");
    EXPECT_EQ(h.ui.menuBarInstalls, 1);
    ASSERT_FALSE(h.ui.cursors.empty());
    // The wait cursor appears at some point while opening, and the pointing hand is back at the
    // end.
    EXPECT_NE(std::find(h.ui.cursors.begin(), h.ui.cursors.end(), Cursor::Wait),
              h.ui.cursors.end());
    EXPECT_EQ(h.ui.cursor(), Cursor::PointingHand);
    EXPECT_EQ(readBytes(h.home.optionsFile()), optionsText("Kinloom.db", db));
    // The opened file has as many tables, not counting SQLite's own, as schema::tables() lists.
    EXPECT_EQ(queryRows(db, "select count(*) from sqlite_master where type='table' and name "
                            "not like 'sqlite_%'"),
              QStringList{QString::number(schema::tables().size())});
}

TEST(Startup, ARememberedDatabaseOpensWithoutAnyDialog) {
    AppHarness h;
    const QString db = native(h.databasePath());
    const QString out = native(h.home.makeFolder(QStringLiteral("Export ü")));
    createDatabase(db);
    writeBytes(h.home.optionsFile(), optionsText("Kinloom.db", db, out));

    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Finished);
    EXPECT_TRUE(h.database().isConnected());
    EXPECT_TRUE(h.ui.questions.empty());
    EXPECT_TRUE(h.ui.fileRequests.empty());
    EXPECT_TRUE(h.logText.contains(QStringLiteral("Output to: ") + out + "\n"));
    // A silent start leaves the options file with the same bytes, including the non-ASCII output
    // folder.
    EXPECT_EQ(readBytes(h.home.optionsFile()), optionsText("Kinloom.db", db, out));
}

TEST(Startup, ADatabaseMovedAwayBringsTheQuestionAndADialogInItsOldFolder) {
    AppHarness h;
    const QString oldFolder = native(h.home.makeFolder(QStringLiteral("Alte Daten ä")));
    // The remembered path points into a folder that holds no database.
    writeBytes(h.home.optionsFile(),
               optionsText("Kinloom.db", oldFolder + QDir::separator() + "Kinloom.db"));
    const QString moved = native(h.databasePath(QStringLiteral("Moved.db")));
    createDatabase(moved);
    h.ui.queueAnswer(Answer::Action);
    h.ui.queueFile(moved);

    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Finished);
    ASSERT_EQ(h.ui.questions.size(), 1u);
    EXPECT_EQ(h.ui.questions[0].title, QStringLiteral("Kinloom Database"));
    ASSERT_EQ(h.ui.fileRequests.size(), 1u);
    // The dialog opens in the folder of the remembered path.
    EXPECT_EQ(h.ui.fileRequests[0].initialFolder, oldFolder);
    // The new name and path replace the old ones, and the output line stays empty.
    EXPECT_EQ(readBytes(h.home.optionsFile()), optionsText("Moved.db", moved));
    EXPECT_TRUE(h.database().isConnected());
}

TEST(Startup, QuitInTheStartQuestionLeavesTheOptionsFileUntouched) {
    AppHarness h;
    const QByteArray options = optionsText("Kinloom.db", "/nowhere/Kinloom.db", "/out");
    writeBytes(h.home.optionsFile(), options);
    h.ui.queueAnswer(Answer::Alternate);
    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Quit);
    EXPECT_EQ(readBytes(h.home.optionsFile()), options);
    EXPECT_TRUE(h.ui.fileRequests.empty());
    EXPECT_TRUE(h.ui.messages.isEmpty());
    EXPECT_FALSE(h.database().isConnected());
}

TEST(Startup, CancellingTheOpenDialogEndsThroughTheUnhandledErrorHandler) {
    AppHarness h;
    h.ui.queueAnswer(Answer::Action);
    // std::nullopt stands for a cancelled dialog; the handler of last resort reports it and
    // deletes the options file written at first start.
    h.ui.queueFile(std::nullopt);
    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Failed);
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_TRUE(h.ui.messages[0].startsWith(QStringLiteral(
        "An unexpected error has been encountered and the app needs to shut down.  Insure that "
        "one of the files is not open in another app.\n\n")));
    EXPECT_FALSE(QFileInfo::exists(h.home.optionsFile()));
}

TEST(Startup, ARejectedFileIsRetriedAsItIsUntilTheUserQuits) {
    AppHarness h;
    const QString bad = native(h.databasePath(QStringLiteral("Not a database.db")));
    // 4096 bytes of 'x' make a file that exists but that SQLite refuses as a database.
    writeBytes(bad, QByteArray(4096, 'x'));
    writeBytes(h.home.optionsFile(), optionsText("Not a database.db", bad));
    h.ui.queueAnswer(Answer::Action);    // "Yes": the same file twice more
    h.ui.queueAnswer(Answer::Alternate); // "Quit"

    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Quit);
    EXPECT_EQ(h.ui.messages, QStringList(3, QStringLiteral("file is not a database")));
    ASSERT_EQ(h.ui.questions.size(), 2u);
    for (const Question& q : h.ui.questions) {
        EXPECT_EQ(q.title, QStringLiteral("Database Open Issue"));
        EXPECT_EQ(q.message, kRetryMessage);
        EXPECT_EQ(
            q.explanation,
            QStringLiteral(
                "The 64-bit Mac requires the database to be located in the Documents folder."));
        EXPECT_EQ(q.actionCaption, QStringLiteral("Yes"));
        EXPECT_EQ(q.alternateCaption, QStringLiteral("Quit"));
        EXPECT_TRUE(q.cancelCaption.isEmpty());
    }
    EXPECT_TRUE(h.ui.fileRequests.empty());
    // The remembered path is kept and no file dialog is offered; the failure deletes the options
    // file, installs no menu bar and leaves the bad file's bytes untouched.
    EXPECT_EQ(h.options().dbFile(), bad);
    EXPECT_FALSE(h.database().isConnected());
    EXPECT_FALSE(QFileInfo::exists(h.home.optionsFile()));
    EXPECT_EQ(h.ui.menuBarInstalls, 0);
    EXPECT_EQ(readBytes(bad), QByteArray(4096, 'x'));
    // Every failed attempt names the file and the reason in the log, behind the question.
    EXPECT_EQ(h.logText.count(QStringLiteral("Database not opened: ") + bad +
                              QStringLiteral(": file is not a database\n")),
              3);
}

TEST(Startup, ASuccessfulRetryForgetsTheNameInMemoryOnly) {
    AppHarness h;
    const QString db = native(h.databasePath());
    writeBytes(db, QByteArray(4096, 'x'));
    const QByteArray options = optionsText("Kinloom.db", db);
    writeBytes(h.home.optionsFile(), options);
    // The file becomes a database while the first failure is on screen.
    h.ui.onMessage = [&](const QString&) {
        if (h.ui.messages.size() == 1) {
            QFile::remove(db);
            createDatabase(db);
        }
    };
    h.ui.queueAnswer(Answer::Action);

    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Finished);
    EXPECT_TRUE(h.database().isConnected());
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("file is not a database")});
    // The successful retry empties the name in memory only: the file keeps its old bytes until
    // SaveOptions writes an empty name line followed by the path.
    EXPECT_TRUE(h.options().record().CurrentDatabase.isEmpty());
    EXPECT_EQ(readBytes(h.home.optionsFile()), options);
    EXPECT_EQ(h.ui.menuBarInstalls, 1);

    h.options().SaveOptions();
    EXPECT_EQ(readBytes(h.home.optionsFile()), optionsText("", db));
}

TEST(Startup, AFileThatVanishedIsAskedForAgainAndNeverCreated) {
    AppHarness h;
    const QString db = native(h.databasePath());
    createDatabase(db);
    App& app = h.initialized();
    h.choose(db);
    // The chosen file vanishes before opening: one question is asked, Quit ends the run and the
    // missing file is never created.
    QFile::remove(db);
    h.ui.queueAnswer(Answer::Alternate);
    EXPECT_EQ(app.runGuarded([&] { app.database().OpenDatabase(); }), App::Ending::Quit);
    EXPECT_EQ(h.ui.questions.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(db));
}

TEST(Startup, ADatabaseErrorAfterConnectingIsReportedAndEndsTheApplication) {
    AppHarness h;
    const QString db = native(h.databasePath());
    createDatabase(db);
    // The engine fails while the window is being filled in.
    h.log.subscribe([](const QString& text) {
        if (text.startsWith(QStringLiteral("Output to: ")))
            throw DatabaseError(10, "disk I/O error");
    });
    h.choose(db);
    // The error is shown with an "OpenDatabase Database Error: " prefix and ends as Quit, with the
    // pointing hand restored.
    EXPECT_EQ(h.app->runGuarded([&] { h.database().OpenDatabase(); }), App::Ending::Quit);
    EXPECT_EQ(h.ui.messages,
              QStringList{QStringLiteral("OpenDatabase Database Error: disk I/O error")});
    EXPECT_EQ(h.ui.cursor(), Cursor::PointingHand);
}

} // namespace
} // namespace kinloom::testing
