#include "AppHarness.h"
#include "core/Errors.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

TEST(Folders, DocumentsBeingAFileEndsTheStartWithTheFolderMessage) {
    AppHarness h;
    writeBytes(h.home.documents(), "not a folder");
    EXPECT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Quit);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("GetDefaultFolder error")});
}

TEST(Folders, DefaultFolderIsCreatedWithItsParentsAndAnsweredAsANativePath) {
    AppHarness h;
    ASSERT_FALSE(QFileInfo::exists(h.home.documents()));
    EXPECT_EQ(h.options().GetDefaultFolder(), native(h.home.appFolder()));
    EXPECT_TRUE(QFileInfo(h.home.appFolder()).isDir());
    EXPECT_EQ(h.options().GetDefaultFolder(), native(h.home.appFolder()));
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(Folders, OutputFolderIsTheChosenOneWhileItExistsAndTheAppFolderOtherwise) {
    AppHarness h;
    OptionsAndFolders& options = h.initialized().options();
    const QString chosen = h.home.makeFolder(QStringLiteral("CSV Ausgabe ø"));
    options.useOutputFolder(native(chosen));
    EXPECT_EQ(options.GetOutputtFolder(), native(chosen));

    QDir(chosen).removeRecursively();
    EXPECT_EQ(options.GetOutputtFolder(), native(h.home.appFolder()));
    EXPECT_EQ(options.record().OutputFolder, native(chosen)); // the stored text stays

    // The application folder comes back when it was removed meanwhile.
    options.useOutputFolder(QString());
    QDir(h.home.appFolder()).removeRecursively();
    EXPECT_EQ(options.GetOutputtFolder(), native(h.home.appFolder()));
    EXPECT_TRUE(QFileInfo(h.home.appFolder()).isDir());
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(Folders, AnOutputFolderThatCannotBeSettledEndsTheApplication) {
    AppHarness h;
    App& app = h.initialized();
    app.options().useOutputFolder(h.home.home() + QStringLiteral("/missing"));
    // The default folder made at start-up is gone too, and cannot be made again.
    ASSERT_TRUE(QDir(h.home.documents()).removeRecursively());
    writeBytes(h.home.documents(), "a file where Documents should be");
    EXPECT_EQ(app.runGuarded([&] { app.options().GetOutputtFolder(); }), App::Ending::Quit);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("GetOutputFolder error")});
}

TEST(Folders, WithoutOptionsFileNothingInDocumentsIsTouched) {
    const QString out = QDir::tempPath() + QStringLiteral("/kinloom out ü");
    QDir().mkpath(out);
    {
        AppHarness h(commandLineWorkplace(out));
        OptionsAndFolders& options = h.options();
        // The record is there from the start: no start-up sequence makes it.
        ASSERT_EQ(options.record().OutputFolder, out);
        options.CreateOptionsFile();
        options.LoadOptions();
        options.SaveOptions();
        options.DeleteOptionsFile();
        // The folder named on the command line wins over any folder the record names.
        options.useOutputFolder(h.home.home());
        EXPECT_EQ(options.GetOutputtFolder(), native(out));
        QDir(out).removeRecursively();
        EXPECT_THROW(options.GetOutputtFolder(), FileError);
        EXPECT_EQ(h.app->runGuarded([&] { options.GetDefaultFolder(); }), App::Ending::Quit);
        EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("GetDefaultFolder error")});
        EXPECT_FALSE(QFileInfo::exists(h.home.documents()));
    }
}

TEST(AskUser, StartsInTheRememberedFolderWhateverTheLetterCaseOfTheName) {
    AppHarness h;
    OptionsAndFolders& options = h.initialized().options();
    const QString folder = h.home.makeFolder(QStringLiteral("Ancêtres données"));
    const QString chosen = h.databasePath(QStringLiteral("Nouveau é.db"));
    writeBytes(chosen, "");
    // Remembered in the options file under another letter case.
    writeBytes(h.home.optionsFile(),
               (QStringLiteral("KINLOOM.DB\n") + native(folder + QStringLiteral("/kinloom.db")) +
                QStringLiteral("\n\n"))
                   .toUtf8());
    options.LoadOptions();

    h.ui.queueFile(native(chosen));
    EXPECT_EQ(options.AskUser(OptionsAndFolders::FirstQuestion::Skip), native(chosen));
    ASSERT_EQ(h.ui.fileRequests.size(), 1u);
    const OpenFileRequest& request = h.ui.fileRequests[0];
    EXPECT_EQ(request.initialFolder, native(folder));
    EXPECT_EQ(request.title, QStringLiteral("Open Kinloom Database"));
    EXPECT_TRUE(request.suggestedName.isEmpty());
    // The file type InitializeApp made.
    EXPECT_EQ(request.filter.displayName, QStringLiteral("database/db"));
    EXPECT_EQ(request.filter.extension, QStringLiteral("db"));
    EXPECT_TRUE(h.ui.questions.empty());

    EXPECT_EQ(options.record().CurrentDatabase, QStringLiteral("Nouveau é.db"));
    EXPECT_EQ(options.record().dbFolder, native(chosen));
    EXPECT_EQ(
        readBytes(h.home.optionsFile()),
        (QStringLiteral("Nouveau é.db\n") + native(chosen) + QStringLiteral("\n\n")).toUtf8());
}

// Without a remembered database in an existing folder, the chooser starts in the folder of the
// database in use, or in Documents where the window's notes say to keep the database (not in
// the program's own folder, which the options record names at a first start).
TEST(AskUser, WithoutARememberedFolderStartsAtTheDatabaseInUseOrInDocuments) {
    enum class World { FirstStart, NameForgottenByOpenDatabase, RememberedFolderGone };
    for (const World world :
         {World::FirstStart, World::NameForgottenByOpenDatabase, World::RememberedFolderGone}) {
        SCOPED_TRACE(static_cast<int>(world));
        AppHarness h;
        OptionsAndFolders& options = h.initialized().options();
        QString expected = native(h.home.documents());
        if (world != World::FirstStart) {
            // A database chosen with Open Database, and in use.
            const QString folder = h.home.makeFolder(world == World::RememberedFolderGone
                                                         ? QStringLiteral("gone")
                                                         : QStringLiteral("Stammbaum ö"));
            const QString db = folder + QStringLiteral("/Kinloom.db");
            writeBytes(db, "");
            h.choose(native(db));
            if (world == World::NameForgottenByOpenDatabase) {
                options.forgetDatabase(); // as Open Database does before it asks
                expected = native(folder);
            } else {
                ASSERT_TRUE(QDir(folder).removeRecursively());
            }
        }
        h.ui.fileRequests.clear();
        h.ui.queueFile(std::nullopt);
        EXPECT_THROW(options.AskUser(OptionsAndFolders::FirstQuestion::Skip), NoFileChosen);
        ASSERT_EQ(h.ui.fileRequests.size(), 1u);
        EXPECT_EQ(h.ui.fileRequests[0].initialFolder, expected);
    }
}

TEST(AskUser, AChosenFileThatDoesNotExistEndsTheApplication) {
    AppHarness h;
    App& app = h.initialized();
    h.ui.queueFile(native(h.home.home() + QStringLiteral("/nowhere.db")));
    EXPECT_EQ(
        app.runGuarded([&] { app.options().AskUser(OptionsAndFolders::FirstQuestion::Skip); }),
        App::Ending::Quit);
    EXPECT_EQ(h.ui.messages, QStringList{QStringLiteral("No file.  Shutting down.")});
    EXPECT_TRUE(app.options().record().CurrentDatabase.isEmpty());
}

} // namespace
} // namespace kinloom::testing
