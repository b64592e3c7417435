// The real Qt dialogs of the desktop program, driven from timers while they are modal.
#include "UiHarness.h"
#include "ui/Main.h"
#include "ui/QtUserInterface.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// Captions are sorted so that comparisons do not depend on the order in which the style lays out
// the buttons.
QStringList captions(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

// The step clicks the first button whose caption matches exactly. If no caption matches, it
// records a failure and rejects the box, so the modal loop ends instead of hanging. The ASSERT
// inside the lambda returns only from the lambda.
ModalDriver::Step clickButton(const QString& caption) {
    return [caption](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == caption) return button->click();
        ADD_FAILURE() << "no button " << caption.toStdString();
        box->reject();
    };
}

// Types a path into the dialog's name field, as a person would, and accepts the dialog.
ModalDriver::Step typeAndAccept(const QString& path, std::function<void(QFileDialog*)> check = {}) {
    return [path, check](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // The optional check sees the dialog as it was shown, before the path is typed.
        if (check) check(files);
        // fileNameEdit is the name field of Qt's own, non-native file dialog, which the fixture's
        // attribute makes sure is used.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(files)->accept();
    };
}

// The program's name ends every dialog's title; a dialog's own title, where it has one, comes
// first.
::testing::AssertionResult titledWithProgram(const QWidget* dialog, const QString& own) {
    const QString title = dialog->windowTitle();
    const QString name = QStringLiteral("Kinloom DB Extract");
    // With an own title such as "Output Directory", the title must start with it, end with the
    // program's name and be longer than the two together, so something separates them. With an
    // empty own title, the title must be the name alone.
    if (title.endsWith(name) && title.startsWith(own) &&
        (own.isEmpty() ? title == name : title.size() > own.size() + name.size()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title \"" << title.toStdString() << '"';
}

// Every column of a file dialog's detail view shows its whole caption and its widest entry, and
// the columns fit side by side in the view: nothing is cut short or needs scrolling.
::testing::AssertionResult columnsFit(QTreeView* view) {
    QHeaderView* header = view->header();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        // Hidden sections are skipped; they add no width and need no room.
        const int width = header->sectionSize(column);
        // Public only through the base class.
        const int needed =
            std::max(header->sectionSizeHint(column),
                     static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column));
        if (width < needed)
            return ::testing::AssertionFailure()
                   << "column " << column << " is " << width << " wide, needs " << needed;
        // The visible widths are summed and compared with the viewport. Columns that each fit but
        // together overflow still fail.
        total += width;
    }
    if (total > view->viewport()->width())
        return ::testing::AssertionFailure()
               << "the columns need " << total << ", the view shows " << view->viewport()->width();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult columnsReadable(QFileDialog* dialog) {
    // "treeView" is the object name of the detail view inside Qt's widget file dialog.
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return ::testing::AssertionFailure() << "no detail view";
    // The folder's entries arrive from another thread, and the view lays them out afterwards.
    runUntil([&] { return view->model()->rowCount(view->rootIndex()) > 0 && columnsFit(view); },
             5000);
    if (view->model()->rowCount(view->rootIndex()) == 0)
        return ::testing::AssertionFailure() << "the folder's entries never arrived";
    return columnsFit(view);
}

// The open dialog turns this type into the single name filter "database/db (*.db)", as the
// open-file test expects.
const FileType kDbType{QStringLiteral("database/db"), QStringLiteral("db"), QStringLiteral("db"),
                       QStringLiteral("db")};

// Each test gets a temporary home and a fresh DesktopSession with its window shown, so dialogs
// have a visible parent. exitCode records the code the session's finished signal carries.
class QtDialogsTest : public ::testing::Test {
protected:
    // Set once, before any dialog exists, so that Qt's widget dialogs are used and their child
    // widgets can be found by object name.
    static void SetUpTestSuite() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void SetUp() override {
        session = std::make_unique<DesktopSession>();
        QObject::connect(session.get(), &DesktopSession::finished,
                         [this](int code) { exitCode = code; });
        session->window().show();
    }
    // The session goes first. Then every override cursor left on Qt's cursor stack is popped,
    // because override cursors stack and a leftover one would carry into the next test.
    void TearDown() override {
        session.reset();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    TempHome home;
    std::unique_ptr<DesktopSession> session;
    std::optional<int> exitCode;
};

TEST_F(QtDialogsTest, ShowMsgShowsOneOkayButtonAndTurnsTildesIntoLineBreaks) {
    struct Case {
        QString given, shown;
    };
    // The first case shows "~" becoming "\n". The others pass through unchanged, and the markup
    // stays literal because the box uses plain text.
    const Case cases[] = {
        {QStringLiteral("First part~second part"), QStringLiteral("First part\nsecond part")},
        {QStringLiteral("No file.  Shutting down."), QStringLiteral("No file.  Shutting down.")},
        {QStringLiteral("<b>not bold</b>"), QStringLiteral("<b>not bold</b>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        // A wait cursor is set before the message, so the checks afterwards can show that the
        // message replaced it.
        session->app().ui().setCursor(Cursor::Wait);
        QString text;
        QStringList buttons;
        // The driver's one step runs while the box is modal. It records the text and captions,
        // then clicks Okay to end the modal loop.
        ModalDriver driver({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            text = box->text();
            buttons = captions(box);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_TRUE(box->informativeText().isEmpty());
            EXPECT_TRUE(titledWithProgram(box, QString()));
            EXPECT_EQ(box->parentWidget(), &session->window());
            EXPECT_TRUE(box->isModal());
            clickButton(QStringLiteral("Okay"))(dialog);
        }});
        // Returns only once the step has clicked Okay.
        Utilities::ShowMsg(c.given);
        EXPECT_EQ(driver.stepsTaken(), 1u);
        EXPECT_FALSE(driver.timedOut());
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(buttons, QStringList{QStringLiteral("Okay")});
        // The wait cursor is gone and the pointing hand replaced it rather than stacking on it.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        // Pops the one remaining cursor. The stack must then be empty, which shows the hand was
        // set in place of the wait cursor and not pushed above it.
        QGuiApplication::restoreOverrideCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// With its window on the screen a message lies over the window's centre (Qt places it there);
// before the window is shown, over the screen's centre rather than where the window will be.
TEST_F(QtDialogsTest, MessageWhileTheWindowIsHiddenIsCentredOnTheScreen) {
    Main& window = session->window();
    // Hiding the window leaves the message without a visible parent to centre on.
    window.hide();
    QPoint centre;
    ModalDriver driver({[&](QWidget* dialog) {
        centre = dialog->frameGeometry().center();
        clickButton(QStringLiteral("Okay"))(dialog);
    }});
    Utilities::ShowMsg(QStringLiteral("A message before the window is shown"));
    ASSERT_EQ(driver.stepsTaken(), 1u);
    // The centre of the screen's available area; the dialog's centre may be up to 8 pixels away
    // from it, counted as x plus y.
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 8)
        << centre.x() << "," << centre.y() << " against " << screenCentre.x() << ","
        << screenCentre.y();
}

TEST_F(QtDialogsTest, QuestionShowsItsCaptionsAndAnswersByTheButtonPressed) {
    struct Case {
        QString press;
        bool answer;
    };
    // Pressing the action caption answers true and pressing the alternate answers false: "Yes"
    // gives true, "Quit" gives false.
    for (const Case& c : {Case{QStringLiteral("Yes"), true}, Case{QStringLiteral("Quit"), false}}) {
        SCOPED_TRACE(c.press.toStdString());
        ModalDriver driver({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_TRUE(titledWithProgram(box, QStringLiteral("Database Open Issue")));
            EXPECT_EQ(box->text(), QStringLiteral("Unable to open database.  Do you want to try "
                                                  "again?"));
            EXPECT_EQ(box->informativeText(), QStringLiteral("The explanation"));
            EXPECT_EQ(captions(box), QStringList({QStringLiteral("Quit"), QStringLiteral("Yes")}));
            // The action caption is the default button, the one Return presses.
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Yes"));
            clickButton(c.press)(dialog);
        }});
        // An empty last caption adds no third button, as the two-caption check inside the step
        // shows.
        EXPECT_EQ(session->app().YesNoQuit(QStringLiteral("Database Open Issue"),
                                           QStringLiteral("Unable to open database.  Do you want "
                                                          "to try again?"),
                                           QStringLiteral("The explanation"), QStringLiteral("Yes"),
                                           QStringLiteral("Quit"), QString()),
                  c.answer);
        EXPECT_EQ(driver.stepsTaken(), 1u);
    }
}

// The Question's last caption, "Stop" here, is shown as a button, and pressing it answers
// Answer::Cancel.
TEST_F(QtDialogsTest, CancelButtonOfAQuestionIsReportedAsCancel) {
    ModalDriver driver({clickButton(QStringLiteral("Stop"))});
    const Answer answer = session->app().ui().ask(
        Question{QStringLiteral("T"), QStringLiteral("M"), QString(), QString(),
                 QStringLiteral("Other"), QStringLiteral("Stop")});
    EXPECT_EQ(answer, Answer::Cancel);
}

TEST_F(QtDialogsTest, OpenFileDialogStartsInTheFolderFiltersDbAndAnswersTheTypedFile) {
    // A non-ASCII letter, spaces and a comma in the folder and file names check that the path
    // passes through the dialog unchanged.
    const QString folder = home.makeFolder(QStringLiteral("Family data ü"));
    const QString database = folder + QStringLiteral("/My Kinloom family tree, copy of May.db");
    createDatabase(database);

    ModalDriver driver({typeAndAccept(database, [&](QFileDialog* dialog) {
        EXPECT_TRUE(titledWithProgram(dialog, QStringLiteral("Open Kinloom Database")));
        EXPECT_TRUE(columnsReadable(dialog));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("database/db (*.db)")});
        // Compared as canonical paths, because the request gives the folder with native
        // separators.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_TRUE(dialog->isModal());
    })});
    const std::optional<QString> chosen = session->app().ui().chooseFile(
        OpenFileRequest{QStringLiteral("Open Kinloom Database"), QDir::toNativeSeparators(folder),
                        QString(), kDbType});
    ASSERT_EQ(driver.stepsTaken(), 1u);
    // The typed path comes back with native separators.
    EXPECT_EQ(chosen, QDir::toNativeSeparators(database));

    // Second round: the requested folder does not exist and the dialog is rejected. A cancelled
    // dialog answers std::nullopt.
    ModalDriver cancel({[](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }});
    EXPECT_EQ(session->app().ui().chooseFile(OpenFileRequest{
                  QStringLiteral("Open Kinloom Database"),
                  home.home() + QStringLiteral("/does not exist"), QString(), kDbType}),
              std::nullopt);
    EXPECT_EQ(cancel.stepsTaken(), 1u);
}

TEST_F(QtDialogsTest, FolderDialogAnswersTheChosenFolder) {
    const QString start = home.makeFolder(QStringLiteral("start here"));
    // A subfolder with a long name gives the detail view a wide entry to lay out.
    home.makeFolder(QStringLiteral("start here/Exports for the Pedigrix import of May"));
    const QString target = home.makeFolder(QStringLiteral("CSV out é"));
    ModalDriver driver({typeAndAccept(target, [&](QFileDialog* dialog) {
        EXPECT_TRUE(titledWithProgram(dialog, QStringLiteral("Output Directory")));
        EXPECT_TRUE(columnsReadable(dialog));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(start).canonicalPath());
        // Application-modal: the dialog blocks every window of the program, not only its parent.
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    })});
    const std::optional<QString> chosen = session->app().ui().chooseFolder(
        FolderRequest{QStringLiteral("Output Directory"), start, QString(),
                      FileType{QStringLiteral("comma separated values/csv"), "csv", "csv", "csv"}});
    ASSERT_EQ(driver.stepsTaken(), 1u);
    ASSERT_TRUE(chosen);
    // Compared as canonical paths, since the answer's form may differ from the path that was
    // typed.
    EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(target).canonicalPath());
}

// The whole run through real dialogs: first start, an output folder, quit.
TEST_F(QtDialogsTest, FirstStartOutputLocationAndQuitThroughRealDialogs) {
    const QString database =
        home.makeFolder(QStringLiteral("Family data ü")) + QStringLiteral("/Kinloom.db");
    createDatabase(database);
    const QString output = home.makeFolder(QStringLiteral("Exports ß"));

    bool started = false;
    // startupFinished carries whether start-up left the program running.
    QObject::connect(session.get(), &DesktopSession::startupFinished,
                     [&](bool running) { started = running; });
    // Start-up first asks a question, answered with its Open button, then shows the open dialog,
    // which receives the database's path.
    ModalDriver startDialogs({clickButton(QStringLiteral("Open")), typeAndAccept(database)});
    session->start();
    // The wait also ends when the session finishes, so a failed start cannot hang the test.
    ASSERT_TRUE(runUntil([&] { return started || exitCode; }));
    EXPECT_TRUE(started);
    EXPECT_EQ(startDialogs.stepsTaken(), 2u);

    Main& window = session->window();
    const QString nativeDb = QDir::toNativeSeparators(database);
    // With a database open, the window title names it in parentheses after the program's name.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kinloom DB Extract (") + nativeDb + ")");
    EXPECT_EQ(window.VersionFooter()->text(), QStringLiteral("Extract 2026r01"));
    EXPECT_TRUE(
        window.Notes()->toPlainText().contains(QStringLiteral("\nDatabase: ") + nativeDb + "\n"));
    EXPECT_TRUE(window.Notes()->toPlainText().endsWith(
        QStringLiteral("Select export option from top menu\n----------\n")));

    ModalDriver folderDialog({typeAndAccept(output)});
    // dispatch runs the named handler as the menu item would, and answers true because the name
    // has one.
    EXPECT_TRUE(window.dispatch(QStringLiteral("FileOutputLocation")));
    EXPECT_EQ(folderDialog.stepsTaken(), 1u);
    EXPECT_TRUE(window.Notes()->toPlainText().endsWith(QStringLiteral("Output to: ") +
                                                       QDir::toNativeSeparators(output) + "\n"));

    EXPECT_TRUE(window.dispatch(QStringLiteral("FileQuit")));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(session->app().database().isClosing());
}

} // namespace
} // namespace kinloom::testing
