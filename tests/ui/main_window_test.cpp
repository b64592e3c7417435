/*
 * Checks the main window's fixed frame, control layout, fonts, icon and status log against values
 * spelled out in this file rather than taken from the window's code. `kControls` gives each named
 * child's geometry, label text and alignment; the layout and resize tests both walk it.
 * `expectedInitialNotes` spells out the log's opening text. Each fixture test first shows the
 * window of a scripted desk. The log tests then append through the application's `StatusLog` or
 * the window's `AppendText`, and check the text area's content and cursor.
 */
#include "UiHarness.h"
#include "ui/Main.h"
#include "ui/MainMenuBar.h"
#include "ui/WindowIcon.h"

#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSysInfo>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// The status log as the window opens, written out here independently of the window's code.
QString expectedInitialNotes() {
    // Eighteen entries joined by '\n' plus one trailing '\n' give exactly the 18 newlines counted
    // in the log test.
    const QStringList lines = {
        QString(),
        QStringLiteral("Things to note when using this app:"),
        QString(),
        QStringLiteral(".  Copy the Kinloom.db file to the documents folder for use"),
        QStringLiteral(".  Output location should NOT be OneDrive, Dropbox, Google drive etc."),
        QString(),
        QStringLiteral(".  Some indexes have been added to the Kinloom.db file to make Ahnentafel "
                       "processing quicker"),
        QString(),
        QStringLiteral(".  It exports all of the selected data for all profiles"),
        QStringLiteral(
            ".  To limit imports to just one profile, change the Pedigrix option in F11"),
        QString(),
        QStringLiteral(".  For large output files, use a cvs splitter app before importing to "
                       "Pedigrix"),
        QString(),
        QStringLiteral(".  Use File-Open Database to select the Kinloom.db file to use"),
        QStringLiteral(".  Use File-Output Location to select the folder where results are to be "
                       "written"),
        QString(),
        QStringLiteral(".  If difficulty restarting the app, delete the KinloomOptions.txt file"),
        QStringLiteral("________________________________________________________________________"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// `text` is compared only when it is non-null, and `alignment` only when the widget turns out to
// be a `QLabel`.
struct ControlLayout {
    const char* name;
    QRect geometry;
    const char* text; // nullptr: not a label
    Qt::Alignment alignment;
};

// Entries are listed in the expected child order. Geometry is in the 800x600 content area: the
// footer row spans y 580 to 600, and Notes fills y 20 to 580.
const ControlLayout kControls[] = {
    {"VersionFooter", QRect(648, 580, 150, 20), "Version", Qt::AlignRight | Qt::AlignVCenter},
    {"OSVersion", QRect(2, 580, 145, 20), nullptr, Qt::AlignLeft | Qt::AlignVCenter},
    {"Rectangle1", QRect(540, 0, 200, 24), nullptr, {}},
    {"PageName", QRect(2, 0, 796, 22), "Extract Pedigrix Compatible Files from a Kinloom Database",
     Qt::AlignCenter},
    {"Status", QRect(150, 580, 500, 20), "Extract Pedigrix compatible CSV files", Qt::AlignCenter},
    {"Notes", QRect(2, 20, 796, 560), nullptr, {}},
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { desk.window().show(); }
    ScriptedDesk desk;
};

TEST_F(MainWindowTest, FrameHasItsSizeLimitsColourAndNoCloseButton) {
    Main& window = desk.window();
    EXPECT_EQ(window.content()->size(), QSize(800, 600));
    EXPECT_EQ(window.minimumSize(), QSize(64, 64));
    EXPECT_EQ(window.maximumSize(), QSize(32000, 32000));
    // The program's name until a database is open, not the file name the system would show.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kinloom DB Extract"));

    // Close is removed while minimise and maximise stay; `CustomizeWindowHint` is what lets the
    // hints be chosen one by one.
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));

    EXPECT_TRUE(window.content()->autoFillBackground());
    EXPECT_EQ(window.content()->palette().color(QPalette::Window), QColor(170, 213, 213));
    // A screenshot shows the colour where no control lies (the gap left of the footer).
    const QImage shot = window.content()->grab().toImage();
    // Pixel (1, 590) lies in the footer row just left of OSVersion, which starts at x 2, so only
    // the background colour shows there.
    EXPECT_EQ(QColor(shot.pixel(1, 590)), QColor(170, 213, 213));
}

TEST_F(MainWindowTest, ControlsSitAtTheirPlacesWithTheirTextsAndFonts) {
    QWidget* content = desk.window().content();
    QStringList order;
    // `children()` keeps insertion order, so this list records the order the controls were created
    // in.
    for (QObject* child : content->children())
        if (child->isWidgetType()) order << child->objectName();
    EXPECT_EQ(order, QStringList({"VersionFooter", "OSVersion", "Rectangle1", "PageName", "Status",
                                  "Notes"}));

    for (const ControlLayout& control : kControls) {
        SCOPED_TRACE(control.name);
        auto* widget = content->findChild<QWidget*>(QLatin1String(control.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.geometry);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(widget->font().family(), QStringLiteral("Georgia"));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->alignment(), control.alignment);
            if (control.text) {
                EXPECT_EQ(label->text(), QString::fromUtf8(control.text));
            }
        }
    }

    Main& window = desk.window();
    // The system's name fits the label (the start of the full name, which is the tooltip).
    QLabel* os = window.OSVersion();
    EXPECT_EQ(os->toolTip(), QSysInfo::prettyProductName());
    // The label's text must fit its contents width. If it was elided it ends in U+2026; chopping
    // that character must leave a prefix of the full product name.
    EXPECT_LE(QFontMetrics(os->font()).horizontalAdvance(os->text()), os->contentsRect().width())
        << os->text().toStdString();
    EXPECT_TRUE(QSysInfo::prettyProductName().startsWith(
        os->text().chopped(os->text().endsWith(QChar(0x2026)) ? 1 : 0)))
        << os->text().toStdString();
    EXPECT_TRUE(window.PageName()->font().bold());
    EXPECT_TRUE(window.PageName()->font().italic());
    EXPECT_TRUE(window.PageName()->autoFillBackground());
    EXPECT_FALSE(window.Status()->font().bold());
    EXPECT_FALSE(window.VersionFooter()->autoFillBackground());
    EXPECT_EQ(window.Rectangle1()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(window.Rectangle1()->frameShape(), QFrame::NoFrame);

    QPlainTextEdit* notes = window.Notes();
    EXPECT_TRUE(notes->isReadOnly());
    EXPECT_EQ(notes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(notes->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(notes->palette().color(QPalette::Base), QColor(235, 235, 235));
    EXPECT_TRUE(notes->tabChangesFocus());
    EXPECT_EQ(notes->maximumBlockCount(), 0);
}

TEST(WindowIconTest, TheProgramCarriesItsOwnIconForDesktopsWithoutItInTheirTheme) {
    // If the theme already has the icon, the window uses that one, so the built-in sizes are not
    // checked.
    if (QIcon::hasThemeIcon(QStringLiteral("kinloom-db-extract")))
        GTEST_SKIP() << "the installed package put the icon into the theme; the theme's is used";
    const QIcon icon = windowIcon();
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(48, 48), QSize(256, 256)}));
    // No 32x32 image is built in, so this checks that a pixmap is still produced at a size between
    // 48 and 256 or below them.
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST_F(MainWindowTest, ResizingNeitherMovesNorStretchesAnyControl) {
    Main& window = desk.window();
    // The minimum size, a size far above 800x600, then the starting size: controls keep their
    // fixed geometry at all three.
    for (const QSize size : {QSize(64, 64), QSize(3000, 2000), QSize(800, 600)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        EXPECT_EQ(window.size(), size);
        for (const ControlLayout& control : kControls)
            EXPECT_EQ(
                window.content()->findChild<QWidget*>(QLatin1String(control.name))->geometry(),
                control.geometry)
                << control.name;
    }
}

TEST_F(MainWindowTest, StatusLogStartsWithTheEighteenLinesAndGrowsAtItsEnd) {
    EXPECT_EQ(desk.notes(), expectedInitialNotes());
    // Counting newlines guards against a blank line being added or lost, which the text comparison
    // alone would report less plainly.
    EXPECT_EQ(desk.notes().count(QLatin1Char('\n')), 18);

    desk.app().log().append(QStringLiteral("Writing to X.csv "));
    desk.app().log().append(QStringLiteral("\n"));
    // The last text has no trailing newline and keeps its markup as literal characters, so appends
    // add plain text exactly as given.
    desk.app().log().append(QStringLiteral("<b>1234</b> written"));
    // The first appended text starts on the line after the rule; texts go in unchanged.
    EXPECT_EQ(desk.notes(), expectedInitialNotes() + "Writing to X.csv \n<b>1234</b> written");
}

TEST_F(MainWindowTest, AppendingLeavesTheUsersCursorWhereAppendTextMovesIt) {
    QPlainTextEdit* notes = desk.window().Notes();
    QTextCursor userCursor = notes->textCursor();
    userCursor.setPosition(5);
    userCursor.setPosition(9, QTextCursor::KeepAnchor);
    notes->setTextCursor(userCursor);

    desk.app().log().append(QStringLiteral("line one\n"));
    // A log append leaves the user's selection from 5 to 9 untouched.
    EXPECT_EQ(notes->textCursor().anchor(), 5);
    EXPECT_EQ(notes->textCursor().position(), 9);

    desk.window().AppendText(QStringLiteral("line two\n"));
    // `characterCount` includes the document's closing paragraph separator, so the last cursor
    // position is one less.
    const int end = notes->document()->characterCount() - 1;
    EXPECT_EQ(notes->textCursor().position(), end);
    EXPECT_FALSE(notes->textCursor().hasSelection());
    EXPECT_TRUE(desk.notes().endsWith(QStringLiteral("line one\nline two\n")));
}

TEST_F(MainWindowTest, WindowWithoutItsLogSubscriptionStopsReceiving) {
    // A log outliving its window must not write into a destroyed text area.
    StatusLog& log = desk.app().log();
    desk.session->window().Notes(); // the window exists
    // A second window on the same application also receives log appends until it is destroyed.
    auto other = std::make_unique<Main>(desk.app());
    log.append(QStringLiteral("both\n"));
    EXPECT_TRUE(other->Notes()->toPlainText().endsWith(QStringLiteral("both\n")));
    other.reset();
    // After `other` is destroyed, this append must reach only the remaining window and must not
    // touch the destroyed text area.
    log.append(QStringLiteral("one\n"));
    EXPECT_TRUE(desk.notes().endsWith(QStringLiteral("both\none\n")));
}

} // namespace
} // namespace kinloom::testing
