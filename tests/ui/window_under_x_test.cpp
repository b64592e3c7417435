// The real window on a virtual X server, driven by real key presses (xdotool): an export chosen
// from its menu with the keyboard, keys pressed while it runs, and what the window shows after.
// Run through run-under-xvfb.sh, which skips it where no X server can be installed.
#include "DatabaseLock.h"
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "UiHarness.h"
#include "ui/DesktopSession.h"
#include "ui/Main.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTextCursor>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <string_view>

namespace kinloom::testing {
namespace {

// Runs xdotool to its end (at most ten seconds); answers whether it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A sample database and the options of an earlier run in the temporary home, so that start-up
// opens the database without asking; export files go to `output`.
::testing::AssertionResult prepareEarlierRun(const TempHome& home, QString& database,
                                             QString& output) {
    database = home.makeFolder(QStringLiteral("Documents")) + "/Kinloom.db";
    const ToolResult made =
        runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", database, "--scale", "1"});
    if (made.exitCode != 0)
        return ::testing::AssertionFailure() << "sample database: " << made.err.toStdString();
    output = home.makeFolder(QStringLiteral("export"));
    QDir().mkpath(home.appFolder());
    QFile options(home.optionsFile());
    if (!options.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write the options file";
    options.write(("Kinloom.db\n" + QDir::toNativeSeparators(database) + "\n" +
                   QDir::toNativeSeparators(output) + "\n")
                      .toUtf8());
    return ::testing::AssertionSuccess();
}

// Gives a window the keyboard. No window manager runs, so nobody else does.
bool focus(const QWidget& window) {
    return xdotool({"windowfocus", "--sync", QString::number(window.winId())}) &&
           runUntil([&] { return window.isActiveWindow(); }, 5000);
}

// Starts the session and waits until its window is on the screen with the keyboard.
::testing::AssertionResult startAndFocus(DesktopSession& session) {
    std::optional<bool> started;
    const QMetaObject::Connection done = QObject::connect(
        &session, &DesktopSession::startupFinished, [&](bool ok) { started = ok; });
    session.start();
    const bool finished = runUntil([&] { return started.has_value(); }, 30000);
    QObject::disconnect(done);
    if (!finished || !*started) return ::testing::AssertionFailure() << "start-up failed";
    Main& window = session.window();
    if (!runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        return ::testing::AssertionFailure() << "the window was never exposed";
    if (!focus(window)) return ::testing::AssertionFailure() << "the window got no keyboard";
    return ::testing::AssertionSuccess();
}

TEST(WindowUnderX, KeysPressedDuringAnExportAreDiscardedAndTheLogShowsItsEnd) {
    TempHome home;
    QString database, output;
    ASSERT_TRUE(prepareEarlierRun(home, database, output));
    DesktopSession session;
    std::optional<int> exitCode;
    QObject::connect(&session, &DesktopSession::finished, [&](int code) { exitCode = code; });
    ASSERT_TRUE(startAndFocus(session));
    Main& window = session.window();
    // Earlier output, more than the log shows at once: following its end is what is tested.
    for (int i = 1; i <= 60; ++i)
        session.log().append(QStringLiteral("earlier line %1\n").arg(i));

    // The export waits for this lock; the keys are pressed while it waits.
    DatabaseLock lock(database);
    ASSERT_TRUE(lock.take());
    EventCounter keysDuringCommand(QEvent::KeyPress);
    QProcess keys;
    bool commandSeen = false;
    bool keysDone = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (commandSeen || !window.isRunningCommand()) return;
        commandSeen = true;
        qApp->installEventFilter(&keysDuringCommand);
        // Queued and replayed, these would start 23andMe Relatives and then quit.
        keys.start(QStringLiteral("xdotool"),
                   {"key", "--delay", "80", "alt+f", "Right", "Return", "ctrl+q"});
        // Long enough for the keys to arrive, well inside the connection's 5 s wait.
        QTimer::singleShot(2500, [&] { lock.release(); });
    });
    QObject::connect(&keys, &QProcess::finished, [&] { keysDone = true; });
    watch.start(10);

    // FTDNA > Segments, chosen from the menu with the keyboard.
    ASSERT_TRUE(xdotool({"key", "--delay", "100", "alt+f", "Right", "Right", "Down", "Return"}));
    ASSERT_TRUE(runUntil([&] { return commandSeen && !window.isRunningCommand(); }, 30000));
    watch.stop();
    qApp->removeEventFilter(&keysDuringCommand);
    lock.release();
    // Whatever was still queued had its chance to run as a command.
    pause(1500);

    EXPECT_TRUE(keysDone);
    EXPECT_GE(keysDuringCommand.count, 4) << "the keys did not arrive while the export ran";
    EXPECT_FALSE(exitCode.has_value()) << "a key pressed during the export quit the program";
    const QString notes = window.Notes()->toPlainText();
    EXPECT_EQ(notes.count(QStringLiteral("Writing to ")), 1) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Writing to FTDNA_Segments.csv")));
    EXPECT_TRUE(notes.endsWith(QStringLiteral(" written\n----------\n"))) << notes.toStdString();
    EXPECT_FALSE(QFile::exists(output + "/23andMe_Relatives.csv"));

    // The file is the one the command-line tool writes from the same database.
    const QString cliOutput = home.makeFolder(QStringLiteral("cli"));
    const ToolResult cli = runTool(QStringLiteral(KINLOOM_EXTRACT_EXE),
                                   {"--db", database, "--out", cliOutput, "FTDNA_Segments"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const QByteArray written = readBytes(output + "/FTDNA_Segments.csv");
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(written, readBytes(cliOutput + "/FTDNA_Segments.csv"));

    // The log's last line is in view.
    QPlainTextEdit* log = window.Notes();
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::PreviousBlock); // the hyphens; the very end is an empty line
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    EXPECT_TRUE(log->viewport()->rect().contains(log->cursorRect(end)))
        << "last line at y=" << log->cursorRect(end).y();

    // Once the command is over the keyboard works again: Ctrl+Q quits.
    ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
    EXPECT_TRUE(runUntil([&] { return exitCode.has_value(); }, 10000));
    EXPECT_EQ(exitCode.value_or(-1), 0);
}

// Answers what a command shows, one step at a time from a timer: each step waits until its
// condition holds, then acts (real key presses). When the time is up the script gives up: it names
// the step it was waiting for and closes whatever popup or dialog is still open, so that the
// command ends and the test goes on to fail instead of hanging.
class KeyScript {
public:
    struct Step {
        const char* waitingFor;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    KeyScript(std::vector<Step> steps, int limitMs) : steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
        poll_.start(20);
        limit_.start();
        limitMs_ = limitMs;
    }

    bool done() const { return next_ >= steps_.size() || (gaveUp_ && !somethingOpen()); }
    // The step the script was waiting for when it gave up; empty when every step ran.
    std::string stalledAt() const { return gaveUp_ ? steps_[next_].waitingFor : std::string(); }

private:
    static bool somethingOpen() {
        return QApplication::activePopupWidget() || QApplication::activeModalWidget();
    }

    void tick() {
        if (ticking_ || next_ >= steps_.size()) return;
        ticking_ = true; // an action's key presses may run the event loop
        if (!gaveUp_ && limit_.hasExpired(limitMs_)) gaveUp_ = true;
        if (gaveUp_) {
            // Not input: closing and rejecting reach the windows whatever filters input.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        } else if (steps_[next_].ready()) {
            steps_[next_++].act();
        }
        ticking_ = false;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool gaveUp_ = false;
    bool ticking_ = false;
    int limitMs_ = 0;
    QElapsedTimer limit_;
    QTimer poll_;
};

QString focusName() {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The file dialog's name field offers completions in a list of its own, a separate top-level
// popup; while a command runs, keys meant for that list and for the dialog must reach them. In
// each file command: "/" in the name field, Escape for the list, Escape for the dialog, Return
// for the message that follows.
TEST(WindowUnderX, TheFileDialogsCompletionListTakesKeysAndTheWindowAnswersAfterwards) {
    struct Case {
        const char* command;
        QStringList menuKeys;
        QString message;
    };
    const Case cases[] = {
        {"Output Location", {"alt+f", "Down", "Return"}, QStringLiteral("No folder selected")},
        {"Open Database",
         {"alt+f", "Return"},
         QStringLiteral("Invalid database file or restricted location.  Move db file to "
                        "documents folder.")},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.command);
        TempHome home;
        QString database, output;
        ASSERT_TRUE(prepareEarlierRun(home, database, output));
        DesktopSession session;
        std::optional<int> exitCode;
        QObject::connect(&session, &DesktopSession::finished, [&](int code) { exitCode = code; });
        ASSERT_TRUE(startAndFocus(session));
        Main& window = session.window();
        const QByteArray optionsBefore = readBytes(home.optionsFile());

        QPointer<QFileDialog> dialog;
        QPointer<QMessageBox> box;
        bool popupWasCompletion = false;
        KeyScript script(
            {{"the file dialog",
              [&] {
                  dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
              },
              [&] { focus(*dialog); }},
             {"the keyboard in the dialog's name field",
              [&] { return dialog && focusName() == QLatin1String("fileNameEdit"); },
              [] {
                  xdotool({"key", "slash"});
              }},
             {"the completion list",
              [&] {
                  QWidget* popup = QApplication::activePopupWidget();
                  popupWasCompletion = popup && qobject_cast<QAbstractItemView*>(popup);
                  return popup != nullptr;
              },
              [] {
                  xdotool({"key", "Escape"});
              }},
             {"the completion list to close on Escape",
              [&] {
                  return !QApplication::activePopupWidget() &&
                         QApplication::activeModalWidget() == dialog.data();
              },
              [] {
                  xdotool({"key", "Escape"});
              }},
             {"the dialog to close on Escape and its message",
              [&] {
                  box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  return box && box->text() == tried.message && box->windowHandle() &&
                         box->windowHandle()->isExposed();
              },
              [&] {
                  if (focus(*box)) xdotool({"key", "Return"});
              }},
             {"the command to end", [&] { return !window.isRunningCommand(); }, [] {}}},
            20000);
        ASSERT_TRUE(xdotool(QStringList{"key", "--delay", "100"} + tried.menuKeys));
        ASSERT_TRUE(runUntil([&] { return script.done(); }, 40000));
        EXPECT_EQ(script.stalledAt(), "");
        EXPECT_TRUE(popupWasCompletion);
        ASSERT_FALSE(window.isRunningCommand());

        if (tried.command == std::string_view("Open Database")) {
            // Cancelled: the program ends, and the next start asks for the database.
            EXPECT_EQ(exitCode.value_or(-1), 1);
            EXPECT_TRUE(readBytes(home.optionsFile()).startsWith("\n\n"));
            continue;
        }
        EXPECT_FALSE(exitCode.has_value());
        EXPECT_TRUE(window.Notes()->toPlainText().endsWith(
            QStringLiteral("Select export option from top menu\n----------\n")));
        EXPECT_EQ(readBytes(home.optionsFile()), optionsBefore);
        // The window takes keys again: an export chosen from its menu writes its file, and
        // Ctrl+Q quits.
        ASSERT_TRUE(focus(window));
        ASSERT_TRUE(
            xdotool({"key", "--delay", "100", "alt+f", "Right", "Right", "Down", "Return"}));
        EXPECT_TRUE(runUntil(
            [&] {
                return QFile::exists(output + "/FTDNA_Segments.csv") && !window.isRunningCommand();
            },
            20000));
        ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
        EXPECT_TRUE(runUntil([&] { return exitCode.has_value(); }, 10000));
        EXPECT_EQ(exitCode.value_or(-1), 0);
    }
}

// The title the X server holds for a window: what the window manager and the task bar show.
QString xTitle(const QWidget& window) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {"getwindowname", QString::number(window.winId())});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return QStringLiteral("<none>");
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A title that is the program's name, or a dialog's own title followed by that name.
::testing::AssertionResult titledWithProgram(const QString& title, const QString& own) {
    const QString name = QStringLiteral("Kinloom DB Extract");
    if (title.endsWith(name) && title.startsWith(own) &&
        (own.isEmpty() ? title == name : title.size() > own.size() + name.size()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title \"" << title.toStdString() << '"';
}

// How far a dialog's centre lies from its window's centre. Qt sets a dialog a little up and to
// the left of the exact centre to allow for a title bar it cannot see without a window manager.
int offCentre(const QWidget& dialog, const QWidget& window) {
    return (dialog.frameGeometry().center() - window.frameGeometry().center()).manhattanLength();
}

// Calls back when a dialog is about to be shown; filters nothing out.
class FirstDialogWatch : public QObject {
public:
    explicit FirstDialogWatch(std::function<void()> onShow) : onShow_(std::move(onShow)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(receiver)) onShow_();
        return false;
    }

private:
    std::function<void()> onShow_;
};

// A first start as a new user meets it: the window's title from its first appearance, the titles
// and places of the start-up question, the open dialog, the output dialog and a message.
TEST(WindowUnderX, FirstStartShowsTheProgramsNameAndCentresItsDialogs) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TempHome home;
    const QString documents = home.makeFolder(QStringLiteral("Documents"));
    const QString database = documents + QStringLiteral("/Kinloom.db");
    const ToolResult made =
        runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", database, "--scale", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    DesktopSession session;
    std::optional<int> exitCode;
    std::optional<bool> started;
    QObject::connect(&session, &DesktopSession::finished, [&](int code) { exitCode = code; });
    QObject::connect(&session, &DesktopSession::startupFinished, [&](bool ok) { started = ok; });
    Main& window = session.window();
    // The title the window has when it first reaches the screen.
    QString firstTitle;
    QTimer firstSight;
    QObject::connect(&firstSight, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        firstSight.stop();
        firstTitle = xTitle(window);
    });
    firstSight.start(5);
    // Whether the window was on the screen when the first dialog appeared: before that, a window
    // manager may still move the window away from where the dialog was centred.
    std::optional<bool> exposedAtFirstDialog;
    FirstDialogWatch firstDialog([&] {
        if (!exposedAtFirstDialog)
            exposedAtFirstDialog = window.windowHandle() && window.windowHandle()->isExposed();
    });
    qApp->installEventFilter(&firstDialog);

    struct Seen {
        QString title;
        int offCentre = -1;
    };
    Seen question, openDialog, folderDialog, message;
    QString windowTitleDuringQuestion, openDialogFolder;
    const auto exposed = [](QWidget* dialog) {
        return runUntil(
            [&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }, 5000);
    };
    const auto look = [&](QWidget* dialog, Seen& seen) {
        if (!exposed(dialog)) return;
        seen.title = xTitle(*dialog);
        seen.offCentre = offCentre(*dialog, window);
    };
    const auto press = [](QWidget* dialog, const QString& caption) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            for (QAbstractButton* button : box->buttons())
                if (button->text() == caption) return button->click();
        static_cast<QDialog*>(dialog)->reject();
    };
    ModalDriver startDialogs({
        [&](QWidget* dialog) {
            look(dialog, question);
            windowTitleDuringQuestion = xTitle(window);
            press(dialog, QStringLiteral("Open"));
        },
        [&](QWidget* dialog) {
            look(dialog, openDialog);
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) return static_cast<QDialog*>(dialog)->reject();
            openDialogFolder = files->directory().absolutePath();
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(database);
            static_cast<QDialog*>(files)->accept();
        },
    });
    session.start();
    ASSERT_TRUE(runUntil([&] { return started.has_value(); }, 30000));
    ASSERT_TRUE(*started);
    qApp->removeEventFilter(&firstDialog);
    EXPECT_EQ(startDialogs.stepsTaken(), 2u);
    EXPECT_EQ(exposedAtFirstDialog, std::optional<bool>(true));

    EXPECT_EQ(firstTitle, QStringLiteral("Kinloom DB Extract"));
    EXPECT_EQ(windowTitleDuringQuestion, QStringLiteral("Kinloom DB Extract"));
    EXPECT_TRUE(titledWithProgram(question.title, QStringLiteral("Kinloom Database")));
    EXPECT_TRUE(titledWithProgram(openDialog.title, QStringLiteral("Open Kinloom Database")));
    // The chooser opens where the program's own note says to keep the database.
    EXPECT_EQ(QDir(openDialogFolder).canonicalPath(), QDir(documents).canonicalPath());
    EXPECT_LE(question.offCentre, 60);
    EXPECT_LE(openDialog.offCentre, 60);
    // The title after the open names the database, exactly as before.
    EXPECT_TRUE(runUntil([&] {
        return xTitle(window) ==
               QStringLiteral("Kinloom DB Extract (") + QDir::toNativeSeparators(database) + ")";
    })) << xTitle(window).toStdString();

    // Output Location, cancelled: its dialog, then the message "No folder selected".
    ModalDriver outputDialogs({
        [&](QWidget* dialog) {
            look(dialog, folderDialog);
            static_cast<QDialog*>(dialog)->reject();
        },
        [&](QWidget* dialog) {
            look(dialog, message);
            press(dialog, QStringLiteral("Okay"));
        },
    });
    EXPECT_TRUE(window.dispatch(QStringLiteral("FileOutputLocation")));
    EXPECT_EQ(outputDialogs.stepsTaken(), 2u);
    EXPECT_TRUE(titledWithProgram(folderDialog.title, QStringLiteral("Output Directory")));
    EXPECT_TRUE(titledWithProgram(message.title, QString()));
    EXPECT_LE(folderDialog.offCentre, 60);
    EXPECT_LE(message.offCentre, 60);

    EXPECT_TRUE(window.dispatch(QStringLiteral("FileQuit")));
    EXPECT_EQ(exitCode.value_or(-1), 0);
}

// The id of a shown window of that program whose title matches the pattern, once there is one.
std::optional<QString> findWindow(qint64 pid, const QString& titlePattern) {
    std::optional<QString> found;
    runUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid",
                                                     QString::number(pid), "--name", titlePattern});
            if (search.waitForFinished(5000) && search.exitCode() == 0) {
                const QString id = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
                if (!id.isEmpty()) found = id.section(QLatin1Char('\n'), 0, 0);
            }
            return found.has_value();
        },
        20000);
    return found;
}

// The program killed while Open Database shows its dialog: the next start must still find the
// database the options named before.
TEST(WindowUnderX, AKillWhileOpenDatabaseAsksKeepsTheEarlierOptions) {
    TempHome home;
    QString database, output;
    ASSERT_TRUE(prepareEarlierRun(home, database, output));
    const QByteArray optionsBefore = readBytes(home.optionsFile());

    QProcess program;
    program.start(QStringLiteral(KINLOOM_DESKTOP_EXE), {});
    ASSERT_TRUE(program.waitForStarted());
    const std::optional<QString> main =
        findWindow(program.processId(), QStringLiteral("^Kinloom DB Extract \\("));
    ASSERT_TRUE(main.has_value()) << "the window did not open its database";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", *main}));
    // File > Open Database, chosen with the keyboard.
    ASSERT_TRUE(xdotool({"key", "--delay", "100", "alt+f", "Return"}));
    const std::optional<QString> dialog = findWindow(
        program.processId(), QStringLiteral("^Open Kinloom Database .*Kinloom DB Extract$"));
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(dialog.has_value()) << "the open dialog did not appear";

    EXPECT_EQ(readBytes(home.optionsFile()), optionsBefore);
}

// SIGTERM (a log-out, a shut-down) and SIGHUP (the terminal it was started from closed) end the
// real program as it ends itself: an export under way drops its unfinished file and keeps the
// earlier one, and the status is the one a shell shows for a program the signal ended.
TEST(WindowUnderX, SignalsEndTheWindowAndDropTheUnfinishedFile) {
    TempHome home;
    QString database, output;
    ASSERT_TRUE(prepareEarlierRun(home, database, output));
    // Enough segments that the export is still writing when the signal comes.
    runSql(database, manySegmentsSql(2000000));
    const QString file = output + "/FTDNA_Segments.csv";
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier good export\n"));
    earlier.close();
    const QByteArray optionsBefore = readBytes(home.optionsFile());
    const auto listed = [&] {
        return QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    const struct {
        int signal;
        bool duringExport;
    } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("signal %1%2")
                         .arg(c.signal)
                         .arg(c.duringExport ? " during an export" : " while idle")
                         .toStdString());
        QProcess program;
        program.start(QStringLiteral(KINLOOM_DESKTOP_EXE), {});
        ASSERT_TRUE(program.waitForStarted());
        const std::optional<QString> main =
            findWindow(program.processId(), QStringLiteral("^Kinloom DB Extract \\("));
        if (!main) program.kill();
        ASSERT_TRUE(main.has_value()) << "the window did not open its database";
        if (c.duringExport) {
            ASSERT_TRUE(xdotool({"windowfocus", "--sync", *main}));
            // FTDNA > Segments, chosen with the keyboard.
            ASSERT_TRUE(
                xdotool({"key", "--delay", "100", "alt+f", "Right", "Right", "Down", "Return"}));
            const bool writing = runUntil(
                [&] { return !listed().filter("FTDNA_Segments.csv.kinloom-tmp-").isEmpty(); },
                30000);
            if (!writing) program.kill();
            ASSERT_TRUE(writing) << "the export's file never appeared";
        }
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + c.signal);
        EXPECT_EQ(listed(), QStringList{"FTDNA_Segments.csv"});
        EXPECT_EQ(readBytes(file), "the earlier good export\n");
        EXPECT_EQ(readBytes(home.optionsFile()), optionsBefore);
    }
}

// Counts the paints of the session's window that come after start-up has settled the database
// file (the open follows at once) and before any dialog is shown; filters nothing out. Installed
// on the application.
class StartUpPaints : public QObject {
public:
    explicit StartUpPaints(DesktopSession& session) : session_(session) {
        QObject::connect(&session, &DesktopSession::startupFinished, [this] { finished_ = true; });
    }

    int duringTheWait = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(receiver)) dialogShown_ = true;
        if (event->type() == QEvent::Paint && receiver == session_.window().content() &&
            session_.app().dbFile() && !finished_ && !dialogShown_)
            ++duringTheWait;
        return false;
    }

private:
    DesktopSession& session_;
    bool finished_ = false;
    bool dialogShown_ = false;
};

// Start-up waits for another program's lock on the database (up to five seconds); the window
// must paint meanwhile instead of standing blank.
TEST(WindowUnderX, StartUpPaintsTheWindowWhileTheDatabaseIsLocked) {
    TempHome home;
    QString database, output;
    ASSERT_TRUE(prepareEarlierRun(home, database, output));
    DatabaseLock lock(database);
    ASSERT_TRUE(lock.take());

    DesktopSession session;
    std::optional<bool> started;
    QObject::connect(&session, &DesktopSession::startupFinished, [&](bool ok) { started = ok; });
    Main& window = session.window();
    // Paints of the window once start-up has begun and before it shows any dialog: the failed
    // open's message would be the first, so until then the open is still waiting.
    StartUpPaints paints(session);
    qApp->installEventFilter(&paints);
    // The lock goes once the window has painted during the wait; a window that never paints
    // meets the failed open instead. Start-up begins once the window has been painted, so the
    // wait is given something new to paint: this timer runs only while events are handled,
    // which during start-up is while the open waits.
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (paints.duringTheWait > 0)
            lock.release();
        else if (session.app().dbFile())
            window.content()->update();
    });
    release.start(10);
    QElapsedTimer clock;
    clock.start();
    // The failed open's message and question are dismissed ("Quit").
    const ModalDriver::Step dismiss = [](QWidget* dialog) {
        if (auto* shown = qobject_cast<QDialog*>(dialog)) shown->reject();
    };
    ModalDriver dismissAll({dismiss, dismiss, dismiss});

    session.start();
    ASSERT_TRUE(runUntil([&] { return started.has_value(); }, 30000));
    qApp->removeEventFilter(&paints);
    const qint64 startUpMs = clock.elapsed();

    EXPECT_GT(paints.duringTheWait, 0);
    EXPECT_TRUE(*started);
    EXPECT_TRUE(session.app().database().isConnected());
    EXPECT_LT(startUpMs, Connection::BusyTimeoutMs) << "the open waited for the whole timeout";
    EXPECT_TRUE(window.windowHandle() && window.windowHandle()->isExposed());
}

} // namespace
} // namespace kinloom::testing
