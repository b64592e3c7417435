/*
 * Drives the File menu commands (Output Location, Open Database, Quit) through a scripted desk
 * whose ui records messages, dialog requests, questions, titles and footers, and answers choosers
 * from queued replies. Each test starts with a freshly made database already opened by the desk,
 * runs one command with `trigger`, and then checks the options file lines, the status log, the
 * exit code and the connection state. A cancelled or missing output folder must change nothing.
 * Open Database ends the application when cancelled or pointed at a missing file, but it runs on
 * unconnected when the chosen file will not open.
 */
#include "UiHarness.h"
#include "ui/Main.h"
#include "ui/MainMenuBar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// The message expected when the Open Database chooser is cancelled; a missing file gets a
// different one.
const QString kInvalidDatabase = QStringLiteral(
    "Invalid database file or restricted location.  Move db file to documents folder.");

QStringList optionLines(const ScriptedDesk& desk) {
    return QString::fromUtf8(readBytes(desk.home.optionsFile())).split(QLatin1Char('\n'));
}

class FileCommandsTest : public ::testing::Test {
protected:
    // Asserting an empty message list here lets each test compare `messages` whole after its
    // command.
    void SetUp() override {
        database = desk.makeDatabase();
        ASSERT_TRUE(desk.startWith(database));
        ASSERT_TRUE(desk.app().database().isConnected());
        ASSERT_TRUE(desk.ui.messages.isEmpty());
    }

    ScriptedDesk desk;
    QString database;
};

TEST_F(FileCommandsTest, OutputLocationWithoutUsableFolderChangesNothing) {
    // A cancel and a path that does not exist must end the same way: one "No folder selected"
    // message and no other change.
    const std::optional<QString> answers[] = {
        std::nullopt,                                      // cancelled
        desk.home.home() + QStringLiteral("/gone away ü"), // a folder that does not exist
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.value_or(QStringLiteral("cancelled")).toStdString());
        // Snapshots are retaken on each pass, so the second answer is compared against the state
        // the first one left.
        const QByteArray optionsBefore = readBytes(desk.home.optionsFile());
        const QString notesBefore = desk.notes();
        const QString outputBefore = desk.app().options().record().OutputFolder;
        desk.ui.messages.clear();

        desk.ui.queueFolder(answer);
        ASSERT_TRUE(desk.trigger("FileOutputLocation"));

        EXPECT_EQ(desk.ui.messages, QStringList{QStringLiteral("No folder selected")});
        EXPECT_EQ(readBytes(desk.home.optionsFile()), optionsBefore);
        EXPECT_EQ(desk.notes(), notesBefore);
        EXPECT_EQ(desk.app().options().record().OutputFolder, outputBefore);
        EXPECT_FALSE(desk.exitCode);
    }
    // One chooser per answer; the first opened with no starting folder, no suggested name and a
    // csv filter.
    ASSERT_EQ(desk.ui.folderRequests.size(), 2u);
    const FolderRequest& request = desk.ui.folderRequests.front();
    EXPECT_EQ(request.title, QStringLiteral("Output Directory"));
    EXPECT_TRUE(request.initialFolder.isEmpty());
    EXPECT_TRUE(request.suggestedName.isEmpty());
    EXPECT_EQ(request.filter.extension, QStringLiteral("csv"));
    EXPECT_EQ(request.filter.displayName, QStringLiteral("comma separated values/csv"));
}

TEST_F(FileCommandsTest, ChosenFolderIsSavedAndLoggedOnceAndOpensTheNextDialog) {
    // A nested folder with spaces and non-ASCII letters, in native separators, as the chooser
    // would return it.
    const QString folder = QDir::toNativeSeparators(desk.home.makeFolder("CSV out é/zwei Wörter"));
    const QString notesBefore = desk.notes();

    desk.ui.queueFolder(folder);
    ASSERT_TRUE(desk.trigger("FileOutputLocation"));

    EXPECT_TRUE(desk.ui.messages.isEmpty());
    // The chosen folder is logged exactly once, as "Output to: " plus the path.
    EXPECT_EQ(desk.notes(), notesBefore + QStringLiteral("Output to: ") + folder + "\n");
    EXPECT_EQ(desk.app().options().record().OutputFolder, folder);
    const QStringList lines = optionLines(desk);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Kinloom.db"));
    EXPECT_EQ(lines[2], folder);

    // A cancel after a successful choice shows the next chooser opening at the saved folder, and
    // the saved folder survives the cancel.
    desk.ui.queueFolder(std::nullopt);
    ASSERT_TRUE(desk.trigger("FileOutputLocation"));
    ASSERT_EQ(desk.ui.folderRequests.size(), 2u);
    EXPECT_EQ(desk.ui.folderRequests[1].initialFolder, folder);
    EXPECT_EQ(desk.app().options().record().OutputFolder, folder);
    EXPECT_FALSE(desk.exitCode);
}

// Cancelling the chooser ends with exit code 1, shows the invalid-database message and leaves the
// database closing rather than connected.
TEST_F(FileCommandsTest, OpenDatabaseCancelledEndsTheApplicationWithItsMessage) {
    desk.ui.queueFile(std::nullopt);
    ASSERT_TRUE(desk.trigger("FileOpenDatabase"));

    EXPECT_EQ(desk.ui.messages, QStringList{kInvalidDatabase});
    EXPECT_EQ(desk.ui.cursor(), Cursor::PointingHand);
    EXPECT_EQ(desk.exitCode, 1);
    EXPECT_FALSE(desk.app().database().isConnected());
    EXPECT_TRUE(desk.app().database().isClosing());
    // The next start asks for the database again: the options file names none.
    const QStringList lines = optionLines(desk);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_TRUE(lines[1].isEmpty());
    // The desk's start-up asked for a file once, so the command's request is the second.
    ASSERT_EQ(desk.ui.fileRequests.size(), 2u); // start-up, then the command
    EXPECT_EQ(desk.ui.fileRequests[1].title, QStringLiteral("Open Kinloom Database"));
    EXPECT_TRUE(desk.ui.questions.size() == 1u); // only the start question: no question first

    // The application has ended: menu commands do nothing any more.
    const QString notes = desk.notes();
    // Once ended, `dispatch` refuses commands (returns false) and writes nothing to the log.
    EXPECT_FALSE(desk.window().dispatch(QStringLiteral("FileOutputLocation")));
    EXPECT_EQ(desk.notes(), notes);
}

TEST_F(FileCommandsTest, OpenDatabaseOfAMissingFileEndsWithItsOwnMessageOnly) {
    desk.ui.queueFile(desk.home.home() + QStringLiteral("/nowhere/Kinloom.db"));
    ASSERT_TRUE(desk.trigger("FileOpenDatabase"));
    // Only the missing-file message is shown; the invalid-database message does not follow it.
    EXPECT_EQ(desk.ui.messages, QStringList{QStringLiteral("No file.  Shutting down.")});
    EXPECT_EQ(desk.exitCode, 1);
}

TEST_F(FileCommandsTest, OpenDatabaseSwitchesToTheChosenFile) {
    const QString second = desk.makeDatabase(QStringLiteral("Second copy ä.db"));
    const QString notesBefore = desk.notes();

    desk.ui.queueFile(second);
    ASSERT_TRUE(desk.trigger("FileOpenDatabase"));

    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_TRUE(desk.app().database().isConnected());
    EXPECT_FALSE(desk.exitCode);
    // Only the text added since the switch is examined: the new database path, then the output
    // line.
    const QString added = desk.notes().mid(notesBefore.size());
    EXPECT_TRUE(added.startsWith(QStringLiteral("Database: ") + QDir::toNativeSeparators(second) +
                                 "\nOutput to: "))
        << added.toStdString();
    EXPECT_EQ(optionLines(desk).value(0), QStringLiteral("Second copy ä.db"));
    EXPECT_EQ(optionLines(desk).value(1), QDir::toNativeSeparators(second));
    EXPECT_EQ(desk.ui.titles.last(),
              QStringLiteral("Kinloom DB Extract (") + QDir::toNativeSeparators(second) + ")");
    // The first start's chooser opened in Documents; this one in the database's folder.
    ASSERT_EQ(desk.ui.fileRequests.size(), 2u);
    // The start-up chooser opened in Documents; the command's chooser opened in the first
    // database's folder.
    EXPECT_EQ(desk.ui.fileRequests[0].initialFolder,
              QDir::toNativeSeparators(desk.home.documents()));
    EXPECT_EQ(desk.ui.fileRequests[1].initialFolder,
              QDir::toNativeSeparators(QFileInfo(database).absolutePath()));
}

// A file that cannot be used: the application runs on unconnected, and the log names the file
// and the reason, also where no message was shown (the engine refused the file at once).
TEST_F(FileCommandsTest, OpenDatabaseThatFailsToOpenLeavesTheApplicationRunningUnconnected) {
    struct Case {
        const char* what;
        // `content` doubles as the kind of thing to create: bytes make a file, empty makes a
        // folder.
        QByteArray content; // empty: a folder of that name
        QStringList messages;
        QString reason;
    };
    // 4096 bytes of 'x' are shown to the user and logged as "file is not a database". A folder
    // shows no message, and its reason appears only in the log.
    const Case cases[] = {
        {"not a database",
         QByteArray(4096, 'x'),
         {QStringLiteral("file is not a database")},
         QStringLiteral("file is not a database")},
        {"a folder", QByteArray(), {}, QStringLiteral("unable to open database file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString broken = desk.home.makeFolder(QStringLiteral("junk")) + "/" + c.what + ".db";
        if (c.content.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(broken));
        } else {
            QFile file(broken);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        desk.ui.messages.clear();
        const QString notesBefore = desk.notes();
        desk.ui.queueFile(broken);
        ASSERT_TRUE(desk.trigger("FileOpenDatabase"));

        EXPECT_FALSE(desk.app().database().isConnected());
        EXPECT_FALSE(desk.exitCode);
        EXPECT_EQ(desk.ui.messages, c.messages);
        // Each log entry names the native path and the engine's reason on a single line.
        EXPECT_EQ(desk.notes().mid(notesBefore.size()), QStringLiteral("Database not opened: ") +
                                                            QDir::toNativeSeparators(broken) +
                                                            QStringLiteral(": ") + c.reason + "\n");
        // Still only the start-up question: a failed open outside start-up asks nothing.
        EXPECT_TRUE(desk.ui.questions.size() == 1u); // no retry question outside start-up
        // The closed database's name is gone from the title and the footer.
        ASSERT_FALSE(desk.ui.titles.isEmpty());
        EXPECT_EQ(desk.ui.titles.last(), QStringLiteral("Kinloom DB Extract (no database open)"));
        ASSERT_FALSE(desk.ui.footers.isEmpty());
        EXPECT_EQ(desk.ui.footers.last(), QStringLiteral("No database open"));
    }
    // Every command stays enabled while unconnected; they are not greyed out.
    for (QAction* item : desk.window().mainMenuBar()->commandItems())
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // An export while unconnected says so before its report of an empty result, and the
    // application keeps running.
    const QString notesBefore = desk.notes();
    // The export runs while unconnected. It logs the no-database notice, then its usual report of
    // an empty result, and leaves the exit code unset.
    ASSERT_TRUE(desk.trigger("FTDNASegments"));
    EXPECT_EQ(desk.notes().mid(notesBefore.size()),
              QStringLiteral("No database is open: nothing was read.  Use File-Open Database to "
                             "select the Kinloom.db file to use\n"
                             "Writing to FTDNA_Segments.csv \n"
                             "No FTDNA Segments found\n----------\n"));
    EXPECT_FALSE(desk.exitCode);
}

// Quit ends with exit code 0, hides the window, closes the database and shows no message.
TEST_F(FileCommandsTest, QuitClosesTheWindowAndEndsNormally) {
    desk.window().show();
    ASSERT_TRUE(desk.trigger("FileQuit"));
    EXPECT_EQ(desk.exitCode, 0);
    EXPECT_TRUE(desk.app().database().isClosing());
    EXPECT_FALSE(desk.window().isVisible());
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    // The options stay: quitting is not a failure.
    EXPECT_EQ(optionLines(desk).value(0), QStringLiteral("Kinloom.db"));
}

} // namespace
} // namespace kinloom::testing
