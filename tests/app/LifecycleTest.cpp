/*
 * Exercises the application object's lifecycle through AppHarness, whose fake UI records
 * questions, messages and cursors and whose log text can be read back. The tests check that
 * App::instance() follows the newest live App and that InitializeApp creates the app folder and
 * seeds the options record. They check how YesNoQuit turns a queued answer into true, false or an
 * ApplicationQuit exception. They check how runGuarded classifies an ending: Quit is quiet, while
 * any other exception shows one message and deletes the options file. The last tests cover
 * ShowMsg's tilde handling and the log trailer written by EndofExtract.
 */
#include "AppHarness.h"
#include "core/Errors.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace kinloom::testing {
namespace {

// Prefix of every report from the handler of last resort; the error's own text follows the blank
// line, so expectations are built as kUnhandled plus the reason.
const QString kUnhandled = QStringLiteral(
    "An unexpected error has been encountered and the app needs to shut down.  Insure that one "
    "of the files is not open in another app.\n\n");

TEST(AppObject, InstanceIsTheNewestLiveObjectAndLFIsOneLineFeed) {
    AppHarness first;
    // A harness's App is the instance for as long as it lives.
    EXPECT_EQ(&App::instance(), first.app.get());
    {
        // A second live App takes over instance(); when it is destroyed at the closing brace,
        // instance() falls back to the first, which is still alive.
        AppHarness second;
        EXPECT_EQ(&App::instance(), second.app.get());
    }
    EXPECT_EQ(&App::instance(), first.app.get());
    first.app.reset();
    // Once no App is alive, instance() throws std::logic_error.
    EXPECT_THROW(App::instance(), std::logic_error);

    EXPECT_EQ(App::LF(), QString(QChar(10)));
}

TEST(AppObject, InitializeAppSetsTheFileTypesAndCreatesTheAppFolder) {
    AppHarness h;
    // The folder is absent beforehand, so its existence afterwards is due to initialization.
    EXPECT_FALSE(QFileInfo::exists(h.home.appFolder()));
    App& app = h.initialized();
    EXPECT_TRUE(QFileInfo(h.home.appFolder()).isDir());
    const UserOptions& record = app.options().record();
    // dbFolder starts as the app folder with native separators, while the database name and the
    // output folder start empty.
    EXPECT_EQ(record.dbFolder, QDir::toNativeSeparators(h.home.appFolder()));
    EXPECT_TRUE(record.CurrentDatabase.isEmpty());
    EXPECT_TRUE(record.OutputFolder.isEmpty());
    // The database file type is the open-file dialog's filter (see the AskUser tests).
    EXPECT_EQ(app.options().csvType().displayName, QStringLiteral("comma separated values/csv"));
    EXPECT_EQ(app.options().csvType().extension, QStringLiteral("csv"));
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(YesNoQuit, AnswersByButtonAndQuitsOnlyThroughAShownCancelButton) {
    AppHarness h;
    App& app = *h.app;

    // Answers are queued before the call, and the next question the fake UI is asked consumes
    // them.
    h.ui.queueAnswer(Answer::Action);
    EXPECT_TRUE(app.YesNoQuit("T", "M", "E", "Go", "", ""));
    ASSERT_EQ(h.ui.questions.size(), 1u);
    const Question& q = h.ui.questions[0];
    EXPECT_EQ(q.title, QStringLiteral("T"));
    EXPECT_EQ(q.message, QStringLiteral("M"));
    EXPECT_EQ(q.explanation, QStringLiteral("E"));
    EXPECT_EQ(q.actionCaption, QStringLiteral("Go"));
    EXPECT_TRUE(q.alternateCaption.isEmpty());
    // Asking a question leaves the pointing-hand cursor showing.
    EXPECT_EQ(h.ui.cursor(), Cursor::PointingHand);

    h.ui.queueAnswer(Answer::Alternate);
    EXPECT_FALSE(app.YesNoQuit("T", "M", "", "Yes", "Quit", ""));
    // Dismissed without a cancel button: not a quit.
    h.ui.queueAnswer(Answer::Cancel);
    EXPECT_FALSE(app.YesNoQuit("T", "M", "", "Yes", "Quit", ""));

    h.ui.queueAnswer(Answer::Cancel);
    // Cancel throws ApplicationQuit only when a cancel caption ("Stop") was passed; the earlier
    // Cancel with an empty third caption gave false.
    EXPECT_THROW(app.YesNoQuit("T", "M", "", "Yes", "No", "Stop"), ApplicationQuit);
}

TEST(GuardedRun, EndsQuietlyOnQuitAndReportsEveryOtherErrorOnce) {
    AppHarness h;
    App& app = h.initialized();
    // The options file is written first so each ending can be checked for whether it deletes the
    // file.
    app.options().SaveOptions();
    ASSERT_TRUE(QFileInfo::exists(h.home.optionsFile()));

    bool after = false;
    EXPECT_EQ(app.runGuarded([] {}), App::Ending::Finished);
    // quit() leaves the body at once, so after stays false; the ending is Quit with no message,
    // and the options file is kept.
    EXPECT_EQ(app.runGuarded([&] {
        app.quit();
        after = true;
    }),
              App::Ending::Quit);
    EXPECT_FALSE(after);
    EXPECT_TRUE(h.ui.messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(h.home.optionsFile()));

    // Any other exception ends as Failed and deletes the options file; the "~" in the error text
    // becomes a line break in the shown message.
    EXPECT_EQ(app.runGuarded([] { throw std::runtime_error("disk on fire ~ twice"); }),
              App::Ending::Failed);
    ASSERT_EQ(h.ui.messages.size(), 1);
    // The error's own text goes through the message dialog like every other message.
    EXPECT_EQ(h.ui.messages[0], kUnhandled + QStringLiteral("disk on fire \n twice"));
    EXPECT_FALSE(QFileInfo::exists(h.home.optionsFile()));

    // A thrown value that is not a std::exception is still reported once, and only the prefix of
    // its message is checked.
    EXPECT_EQ(app.runGuarded([] { throw 42; }), App::Ending::Failed);
    ASSERT_EQ(h.ui.messages.size(), 2);
    EXPECT_TRUE(h.ui.messages[1].startsWith(kUnhandled));
}

TEST(GuardedRun, AnOptionsFileThatCannotBeDeletedDoesNotEscapeTheHandler) {
    AppHarness h;
    h.initialized();
    // A folder where the options file should be cannot be removed as a file.
    QDir().mkpath(h.home.optionsFile() + QStringLiteral("/inside"));
    // The failed deletion is absorbed inside the handler, so the ending stays Failed and the only
    // message is the original error.
    EXPECT_EQ(h.app->runGuarded([] { throw std::runtime_error("boom"); }), App::Ending::Failed);
    EXPECT_EQ(h.ui.messages, QStringList{kUnhandled + QStringLiteral("boom")});
    EXPECT_TRUE(QFileInfo(h.home.optionsFile()).isDir());
}

TEST(Messages, ShowMsgTurnsTildesIntoLineBreaksAndShowsThePointingHand) {
    AppHarness h;
    // Starting from the wait cursor shows that ShowMsg switches to the pointing hand.
    h.ui.setCursor(Cursor::Wait);
    Utilities::ShowMsg(QStringLiteral("first~second"));
    Utilities::ShowMsg(QStringLiteral("unchanged text"));
    EXPECT_EQ(h.ui.messages,
              (QStringList{QStringLiteral("first\nsecond"), QStringLiteral("unchanged text")}));
    EXPECT_EQ(h.ui.cursor(), Cursor::PointingHand);
}

TEST(Messages, EndofExtractWritesTheCountOnlyWhenPositive) {
    // A count of zero or less writes only the dashed trailer; a positive count comes first as "N
    // written", with no digit grouping (1234567 stays 1234567).
    const struct {
        qint64 count;
        const char* expected;
    } cases[] = {
        {-1, "\n----------\n"},
        {0, "\n----------\n"},
        {1234, "1234 written\n----------\n"},
        {1234567, "1234567 written\n----------\n"},
    };
    for (const auto& c : cases) {
        // A fresh harness for each case, so each run appends to the same preset log text.
        AppHarness h;
        h.logText = QStringLiteral("Writing to X.csv \n");
        StringFunctions::EndofExtract(c.count);
        EXPECT_EQ(h.logText, QStringLiteral("Writing to X.csv \n") + QString::fromUtf8(c.expected))
            << c.count;
    }
}

} // namespace
} // namespace kinloom::testing
