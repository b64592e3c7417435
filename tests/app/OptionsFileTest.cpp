/*
 * Tests the options file, a text file of up to three UTF-8 lines holding the current database
 * name, the database path kept in dbFolder and the output folder. Covered here are what a first
 * start writes, the POSIX permissions of created items, and how LoadOptions reads the lines and
 * keeps a field whose line is missing. Round trips with blanks and non-ASCII letters are checked
 * too. An unreadable or damaged file ends the application through runGuarded, while a failed save
 * is only reported. The tests also pin down the error texts of readOptionsFile, writeOptionsFile
 * and removeOptionsFile, and what deleting the file does to the next start.
 */
#include "app/OptionsFile.h"

#include "AppHarness.h"
#include "app/UserOptions.h"
#include "core/Errors.h"

#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kinloom::testing {
namespace {

// Paths with the platform's separators, the form in which the app folder appears in the options
// file.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

#ifndef _WIN32
// Permission bits of path (rwx plus setuid, setgid and sticky), or 0 when stat fails, so a missing
// item fails the mode comparison.
unsigned modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}
#endif

TEST(OptionsFile, FirstStartWritesAnEmptyNameTheAppFolderAndAnEmptyOutputLine) {
    AppHarness h;
    h.ui.queueAnswer(Answer::Alternate); // "Quit" in the start question
    // Quitting at the start question still ends as Quit after the options file has been created.
    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Quit);

    EXPECT_TRUE(QFileInfo(h.home.appFolder()).isDir());
    // First-start content: an empty name line, the native app folder line and an empty output
    // line, each ending in a newline.
    EXPECT_EQ(readBytes(h.home.optionsFile()),
              QByteArray("\n") + native(h.home.appFolder()).toUtf8() + "\n\n");
    // No name remembered: the start question comes before any file dialog.
    ASSERT_EQ(h.ui.questions.size(), 1u);
    EXPECT_EQ(h.ui.questions[0].title, QStringLiteral("Kinloom Database"));
    EXPECT_EQ(h.ui.questions[0].message,
              QStringLiteral("Select Open to select an existing database or Quit to exit."));
    EXPECT_EQ(h.ui.questions[0].actionCaption, QStringLiteral("Open"));
    EXPECT_EQ(h.ui.questions[0].alternateCaption, QStringLiteral("Quit"));
    EXPECT_TRUE(h.ui.questions[0].cancelCaption.isEmpty());
    // Neither a file dialog nor any message comes before the start question.
    EXPECT_TRUE(h.ui.fileRequests.empty());
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

#ifndef _WIN32 // permission bits and the umask are POSIX's
TEST(OptionsFile, CreatedItemsAreNotWorldWritable) {
    // With the umask cleared, the expected 0755 and 0644 can only come from permissions the code
    // sets itself; the old mask is restored after the harness is destroyed.
    const mode_t old = ::umask(0);
    {
        AppHarness h;
        h.initialized();
        // Called after initialization, so both the folder and the file exist to be checked.
        h.options().CreateOptionsFile();
        EXPECT_EQ(modeOf(h.home.appFolder()), 0755u);
        EXPECT_EQ(modeOf(h.home.optionsFile()), 0644u);
        EXPECT_TRUE(h.ui.messages.isEmpty());
    }
    ::umask(old);
}
#endif

TEST(OptionsFile, AFailingChmodOfACreatedItemIsReported) {
    AppHarness h;
    // The path does not exist, so changing its permissions fails; the failure reaches the given UI
    // as a fixed message rather than an exception.
    FileMethods::applyCreatedPermissions(h.home.home() + QStringLiteral("/gone"), CreatedKind::File,
                                         h.ui);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("Set file Permissions failed")});
}

TEST(OptionsFile, LoadDistributesUpToThreeLinesAndKeepsFieldsWhoseLineIsMissing) {
    // "<app>" marks cases where dbFolder must keep the value it had right after initialization.
    const QString appDefault = QStringLiteral("<app>");
    const struct {
        const char* content;
        const char* current;
        const char* folder; // "<app>": the start value
        const char* output;
    } cases[] = {
        {"Only.db\n", "Only.db", "<app>", ""},
        {"Only.db", "Only.db", "<app>", ""},
        {"", "", "<app>", ""},
        {"a.db\n/x/a.db\n", "a.db", "/x/a.db", ""},
        {"a.db\n/x/a.db\n/out\nextra 4\nextra 5\n", "a.db", "/x/a.db", "/out"},
        {"a.db\r\n/x/a.db\r\n/out\r\n", "a.db", "/x/a.db", "/out"},
        {"Stammbaum ü.db\n/Dokumente/Stammbaum ü.db\n/Ausgabe ß\n", "Stammbaum ü.db",
         "/Dokumente/Stammbaum ü.db", "/Ausgabe ß"},
        {"\n\n\n", "", "", ""},
    };
    // A present but empty line overwrites its field ("\n\n\n" empties dbFolder), while a missing
    // line leaves it; a final line without a newline still counts, "\r" before "\n" is dropped and
    // lines after the third are ignored.
    for (const auto& c : cases) {
        AppHarness h;
        App& app = h.initialized();
        // Read after initialization, so the "<app>" cases compare against this harness's own start
        // value.
        const QString start = app.options().record().dbFolder;
        writeBytes(h.home.optionsFile(), c.content);
        app.options().LoadOptions();
        const QString folder = QString::fromUtf8(c.folder);
        EXPECT_EQ(app.options().record().CurrentDatabase, QString::fromUtf8(c.current))
            << c.content;
        EXPECT_EQ(app.options().record().dbFolder, folder == appDefault ? start : folder)
            << c.content;
        EXPECT_EQ(app.options().record().OutputFolder, QString::fromUtf8(c.output)) << c.content;
        EXPECT_TRUE(h.ui.messages.isEmpty());
    }
}

TEST(OptionsFile, SaveThenLoadRoundTripsPathsWithBlanksAndNonAsciiLetters) {
    AppHarness h;
    App& app = h.initialized();
    const QString db = h.home.home() + QStringLiteral("/Données ü/Kïnloom ü.db");
    writeBytes(db, "");
    h.choose(db);
    app.options().useOutputFolder(h.home.home() + QStringLiteral("/Ausgabe ß"));
    app.options().SaveOptions();
    const UserOptions saved = app.options().record();
    // CurrentDatabase holds only the file name, with the blank and non-ASCII letters intact.
    EXPECT_EQ(saved.CurrentDatabase, QStringLiteral("Kïnloom ü.db"));

    // The next start reads the record back.
    App next(h.ui, h.log);
    next.InitializeApp();
    next.options().LoadOptions();
    EXPECT_EQ(next.options().record().CurrentDatabase, saved.CurrentDatabase);
    EXPECT_EQ(next.options().record().dbFolder, saved.dbFolder);
    EXPECT_EQ(next.options().record().OutputFolder, saved.OutputFolder);
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(OptionsFile, CreateLeavesAnExistingFileAloneAndLoadWithoutFileKeepsTheRecord) {
    AppHarness h;
    App& app = h.initialized();
    writeBytes(h.home.optionsFile(), "mine.db\n/x/mine.db\n/out\n");
    // CreateOptionsFile leaves an existing file byte for byte as it was.
    app.options().CreateOptionsFile();
    EXPECT_EQ(readBytes(h.home.optionsFile()), QByteArray("mine.db\n/x/mine.db\n/out\n"));

    writeBytes(h.home.optionsFile(), "kept.db\n/x/kept.db\n\n");
    app.options().LoadOptions();
    QFile::remove(h.home.optionsFile());
    // Loading with no file present changes nothing: "kept.db" from the previous load stays and
    // nothing is reported.
    app.options().LoadOptions();
    EXPECT_EQ(app.options().record().CurrentDatabase, QStringLiteral("kept.db"));
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(OptionsFile, AnOptionsFileThatCannotBeReadEndsTheApplication) {
    AppHarness h;
    QDir().mkpath(h.home.optionsFile()); // a folder in the file's place
    bool after = false;
    // A failed load is reported and then ends as Quit rather than Failed, before the start
    // question; after stays false.
    EXPECT_EQ(h.app->runGuarded([&] {
        h.app->Event_Open();
        after = true;
    }),
              App::Ending::Quit);
    EXPECT_FALSE(after);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("Error loading KinloomOptions file")});
    EXPECT_TRUE(h.ui.questions.empty());
}

// Each failure names the options file with the system's separators and says why: the text
// reaches the user through the handler of last resort.
TEST(OptionsFile, FailuresNameTheFileAndTheReason) {
    AppHarness h;
    const QString path = h.home.optionsFile();
    // A folder at the path makes opening, writing and deleting as a file all fail.
    QDir().mkpath(path); // a folder in the file's place
    UserOptions options;
    const struct {
        const char* verb;
        std::function<void()> operation;
    } cases[] = {
        {"Cannot open", [&] { readOptionsFile(path, options); }},
        {"Cannot write", [&] { writeOptionsFile(path, options, h.ui); }},
        {"Cannot delete", [&] { removeOptionsFile(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        try {
            // Each operation must throw FileError whose text begins with the verb, "the options
            // file", the native path and ": ", and goes on with a non-empty reason; any other
            // exception type escapes the loop and fails the test.
            c.operation();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            const QString text = QString::fromUtf8(error.what());
            const QString head = QLatin1String(c.verb) + " the options file " + native(path) + ": ";
            EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
            EXPECT_GT(text.size(), head.size()) << "no reason";
        }
    }
}

TEST(OptionsFile, OversizedFilesAreReadOnlyAsFarAsTheirThreeLines) {
    // Three good lines followed by 64 MB: only the three lines are read.
    {
        AppHarness h;
        App& app = h.initialized();
        QByteArray content = "a.db\n/x/a.db\n/out\n";
        // 64 << 20 is 67,108,864 bytes of 'z' after the third line.
        content += QByteArray(64 << 20, 'z');
        writeBytes(h.home.optionsFile(), content);
        app.options().LoadOptions();
        EXPECT_EQ(app.options().record().CurrentDatabase, "a.db");
        EXPECT_EQ(app.options().record().dbFolder, "/x/a.db");
        EXPECT_EQ(app.options().record().OutputFolder, "/out");
        EXPECT_TRUE(h.ui.messages.isEmpty());
    }
    // A line longer than any path (the longest allowed one still loads) is a damaged file: told,
    // and the application ends as for any options file it cannot read.
    for (const qsizetype length :
         {qsizetype(OptionsAndFolders::LongestOptionsLine), qsizetype(64 << 20)}) {
        SCOPED_TRACE(length);
        AppHarness h;
        App& app = h.initialized();
        // The long line becomes the second line, the dbFolder field.
        const QByteArray line(length, 'p');
        writeBytes(h.home.optionsFile(), "a.db\n" + line + "\n/out\n");
        const bool loaded =
            app.runGuarded([&] { app.options().LoadOptions(); }) == App::Ending::Finished;
        if (length <= OptionsAndFolders::LongestOptionsLine) {
            EXPECT_TRUE(loaded);
            // At exactly the limit, dbFolder holds the whole line, length characters long.
            EXPECT_EQ(app.options().record().dbFolder.size(), length);
            EXPECT_TRUE(h.ui.messages.isEmpty());
        } else {
            EXPECT_FALSE(loaded);
            // value(0) gives an empty string when no message was shown, so a missing report fails
            // the comparison rather than reading out of range.
            EXPECT_EQ(h.ui.messages.value(0), "Error loading KinloomOptions file");
        }
    }
}

TEST(OptionsFile, AFailedSaveIsReportedAndTheCallerGoesOn) {
    AppHarness h;
    App& app = h.initialized();
    // A non-empty folder in the file's place makes the write fail.
    QDir().mkpath(h.home.optionsFile() + QStringLiteral("/blocker"));
    // SaveOptions handles its own failure: the body finishes normally, one message is shown and
    // the blocking folder is left alone.
    EXPECT_EQ(app.runGuarded([&] { app.options().SaveOptions(); }), App::Ending::Finished);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("Save Options failed")});
    EXPECT_TRUE(QFileInfo::exists(h.home.optionsFile() + QStringLiteral("/blocker")));
}

TEST(OptionsFile, DeleteRemovesTheFileAndANextStartAsksForTheDatabaseAgain) {
    AppHarness h;
    App& app = h.initialized();
    writeBytes(h.home.optionsFile(), "gone.db\n/x/gone.db\n\n");
    // Deleting removes the file; the second call, with nothing there, must neither throw nor show
    // a message.
    app.options().DeleteOptionsFile();
    EXPECT_FALSE(QFileInfo::exists(h.home.optionsFile()));
    app.options().DeleteOptionsFile(); // nothing there: nothing to do

    h.ui.queueAnswer(Answer::Alternate);
    // With no options file, Event_Open asks the start question again, and Quit ends it.
    EXPECT_EQ(app.runGuarded([&] { app.Event_Open(); }), App::Ending::Quit);
    ASSERT_EQ(h.ui.questions.size(), 1u);
    EXPECT_EQ(h.ui.questions[0].title, QStringLiteral("Kinloom Database"));
}

} // namespace
} // namespace kinloom::testing
