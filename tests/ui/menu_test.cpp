/*
 * Checks the main window's menu bar against a hand-written table of menus and against the export
 * catalogue the bar is built from, and checks that the bar's items run their handlers. The table
 * kMenus gives the bar's menus in order. The File menu's items are compared with the table as
 * listed. For each service menu, the expected items are rebuilt from exports::catalog(), filtered
 * by the menu's caption, and a separate test matches the table's export rows against the
 * catalogue. Tests that run commands first start the ScriptedDesk on a fresh database, then read
 * only what the command appended to the notes.
 */
#include "UiHarness.h"
#include "export/ExportCommand.h"
#include "ui/Main.h"
#include "ui/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// One expected menu entry: the action's object name and its caption as UTF-8. An empty caption
// goes with the separator.
struct ItemRow {
    const char* name;
    const char* text;
};

// One expected menu: the QMenu's object name, its title including any & mnemonic marker, and its
// entries in order.
struct MenuRow {
    const char* name;
    const char* text;
    std::vector<ItemRow> items;
};

// The expected bar, in order. The first row is the File menu. Each service row's text must equal
// the service string of its ExportCommands, because the bar test selects catalogue entries by that
// text. A new service therefore needs a row here, placed where the catalogue puts it.
const std::vector<MenuRow> kMenus = {
    {"FileMenu",
     "&File",
     {{"FileOpenDatabase", "Open Database"},
      {"FileOutputLocation", "Output Location"},
      {"UntitledSeparator", ""}, // shown as a line, no caption
      {"FileQuit", "&Quit"}}},
    {"andMeMenu",
     "23andMe",
     {{"andMeRelatives", "Relatives"}, {"andMeSegments", "Segments"}, {"andMeICWs", "ICWs"}}},
    {"FTDNAMenu",
     "FTDNA",
     {{"FTDNARelatives", "Relatives"},
      {"FTDNASegments", "Segments"},
      {"FTDNAICWs", "ICWs"},
      {"FTDNATrees", "Trees"}}},
    {"GedMatchMenu",
     "GedMatch",
     {{"GedMatchRelatives", "Relatives"},
      {"GedMatchSegments", "Segments"},
      {"GedMatchICWs", "ICWs"}}},
    {"MyHeritageMenu",
     "MyHeritage",
     {{"MyHeritageRelatives", "Relatives"},
      {"MyHeritageSegments", "Segments"},
      {"MyHeritageICWs", "ICWs"},
      {"MyHeritageTrees", "Trees"}}},
    {"OtherMenu",
     "Other",
     {{"OtherRelatives", "Relatives"}, {"OtherICWs", "ICWs"}, {"OtherTrees", "Trees"}}},
};

// The File menu's commands: Open Database, Output Location and Quit.
constexpr std::size_t kFileCommands = 3;

// Linear search over commandItems(), answering nullptr when no item has that object name.
QAction* findItem(Main& window, const QString& name) {
    for (QAction* item : window.mainMenuBar()->commandItems())
        if (item->objectName() == name) return item;
    return nullptr;
}

// Every menu item enabled and visible, menus included.
void expectAllEnabled(Main& window) {
    // menuAction->menu() is used unchecked, so every top-level action of the bar must carry a
    // menu.
    for (QAction* menuAction : window.mainMenuBar()->actions()) {
        EXPECT_TRUE(menuAction->isEnabled()) << menuAction->objectName().toStdString();
        for (QAction* item : menuAction->menu()->actions()) {
            EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
            EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
        }
    }
}

// Each test gets a fresh ScriptedDesk whose window exists before any start-up has run. Tests that
// need an open database call startWith themselves.
class MenuTest : public ::testing::Test {
protected:
    ScriptedDesk desk;
};

// The bar's menus are those of the table, in its order; the File menu holds the table's items, and
// each service's menu the catalogue's exports of that service, in catalogue order, captioned with
// their kind word.
TEST_F(MenuTest, BarHoldsTheFileMenuAndEachServicesCatalogueExportsInOrder) {
    Main& window = desk.window();
    // The bar installed on the window must be the very object mainMenuBar() returns, so the tests
    // inspect what the window shows.
    ASSERT_EQ(window.menuBar(), window.mainMenuBar());
    const QList<QAction*> menus = window.mainMenuBar()->actions();
    // The count is asserted first so that menus[m] below stays in range.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(kMenus.size()));
    std::size_t itemCount = 0;
    for (std::size_t m = 0; m < kMenus.size(); ++m) {
        const MenuRow& row = kMenus[m];
        SCOPED_TRACE(row.name);
        QMenu* menu = menus[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(row.name));
        EXPECT_EQ(menu->title(), QString::fromUtf8(row.text));
        // Starts from the table's items, which only the File menu (m == 0) keeps.
        std::vector<ItemRow> expected = row.items;
        // For a service menu the expectation comes from the catalogue. For the row with text
        // "FTDNA", every command whose service equals "FTDNA" is taken, in catalogue order, as
        // {itemName, kind}, so the kind word is the expected caption.
        if (m > 0) {
            expected.clear();
            for (const exports::ExportCommand& command : exports::catalog())
                if (QLatin1String(command.service) == row.text)
                    expected.push_back({command.itemName, command.kind});
        }
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QAction* item = items[i];
            EXPECT_EQ(item->objectName(), QLatin1String(expected[i].name));
            EXPECT_EQ(item->text(), QString::fromUtf8(expected[i].text));
            // Only the item named UntitledSeparator may be a separator, and it must be one.
            const bool isSeparator = item->objectName() == QLatin1String("UntitledSeparator");
            EXPECT_EQ(item->isSeparator(), isSeparator);
            // Quit carries Qt's quit role and the platform's first standard Quit binding, or
            // Ctrl+Q where the platform defines none. The non-empty check holds in either case.
            // Every other item has no shortcut.
            if (item->objectName() == QLatin1String("FileQuit")) {
                EXPECT_EQ(item->menuRole(), QAction::QuitRole);
                const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Quit);
                EXPECT_EQ(item->shortcut(), standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                                               : standard.first());
                EXPECT_FALSE(item->shortcut().isEmpty());
            } else {
                EXPECT_TRUE(item->shortcut().isEmpty());
            }
            // Separators are not counted, so the File menu adds 3 and each service menu adds one
            // per catalogue export.
            if (!isSeparator) ++itemCount;
        }
    }
    // No export belongs to a service without a menu.
    EXPECT_EQ(itemCount, kFileCommands + exports::catalog().size());
}

// The table holds the menus the program must show; the catalogue, which the bar is made from,
// offers exactly the table's export items, in its order.
TEST(Menus, TheCatalogueOffersExactlyTheTablesExportItems) {
    // Both lists hold "service name kind" strings, such as "FTDNA FTDNASegments Segments". One
    // comparison therefore covers order, object names and captions, and a mismatch prints both
    // whole lists.
    QStringList listed, offered;
    // Starts at 1 to skip the File menu, which has no catalogue entries.
    for (std::size_t m = 1; m < kMenus.size(); ++m)
        for (const ItemRow& item : kMenus[m].items)
            listed << QStringLiteral("%1 %2 %3").arg(kMenus[m].text, item.name, item.text);
    for (const exports::ExportCommand& command : exports::catalog())
        offered << QStringLiteral("%1 %2 %3").arg(command.service, command.itemName, command.kind);
    EXPECT_EQ(offered, listed);
}

// The handler names must equal the command items' names as sets. The count check also catches
// duplicate handler names, which the set comparison alone would hide.
TEST_F(MenuTest, EveryCommandItemHasAHandlerAndEverythingStaysEnabled) {
    QSet<QString> itemNames;
    for (QAction* item : desk.window().mainMenuBar()->commandItems())
        itemNames << item->objectName();
    const QStringList handlers = desk.window().handlerNames();
    EXPECT_EQ(QSet<QString>(handlers.begin(), handlers.end()), itemNames);
    EXPECT_EQ(static_cast<std::size_t>(handlers.size()), kFileCommands + exports::catalog().size());

    // Not connected: nothing has been opened yet.
    ASSERT_FALSE(desk.app().database().isConnected());
    expectAllEnabled(desk.window());
}

// dispatch answers false for a name that has no handler. Here that is the separator's name and a
// near miss of an export's item name. Neither may log, show a message or set an exit code.
TEST_F(MenuTest, UnknownNameReachesNoHandler) {
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    const QString before = desk.notes();
    EXPECT_FALSE(desk.window().dispatch(QStringLiteral("UntitledSeparator")));
    EXPECT_FALSE(desk.window().dispatch(QStringLiteral("FTDNAsegment")));
    EXPECT_EQ(desk.notes(), before);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_FALSE(desk.exitCode);
}

TEST_F(MenuTest, EachExportItemRunsItsOwnExport) {
    // Started on an empty database: every export finds nothing and says so in the log.
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    for (const exports::ExportCommand& command : exports::catalog()) {
        SCOPED_TRACE(command.itemName);
        QAction* item = findItem(desk.window(), QLatin1String(command.itemName));
        ASSERT_NE(item, nullptr);
        const QString before = desk.notes();
        item->trigger();
        // Cuts off the length the notes had before the trigger, so only this command's output is
        // examined.
        const QString added = desk.notes().mid(before.size());
        // Builds the expected file name from service and kind; for FTDNA and Segments it is
        // "FTDNA_Segments.csv".
        const QString file = QStringLiteral("%1_%2.csv").arg(command.service, command.kind);
        // (23andMe Segments puts a notice before its status line.)
        EXPECT_TRUE(added.contains(QStringLiteral("Writing to ") + file + QStringLiteral(" \n")))
            << added.toStdString();
        EXPECT_TRUE(
            added.contains(QStringLiteral("No %1 %2 found").arg(command.service, command.kind)))
            << added.toStdString();
        // Every export's output ends with a rule of ten hyphens.
        EXPECT_TRUE(added.endsWith(QStringLiteral("----------\n"))) << added.toStdString();
    }
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_FALSE(desk.exitCode);
}

TEST_F(MenuTest, QuitItemAndItsShortcutRunTheQuitHandler) {
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    desk.window().show();
    desk.window().activateWindow();
    // A shortcut reaches only the active window, so the keys are sent after the window has become
    // active.
    ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == &desk.window(); }));

    QAction* quit = findItem(desk.window(), QStringLiteral("FileQuit"));
    ASSERT_NE(quit, nullptr);
    // The key reaches the same action as the menu.
    bool triggered = false;
    QObject::connect(quit, &QAction::triggered, [&] { triggered = true; });
    // Sends the item's own shortcut, so the test follows whatever binding the platform gives Quit.
    QTest::keySequence(&desk.window(), quit->shortcut());
    EXPECT_TRUE(triggered);
    // Exit code 0, a closing database and a hidden window show that the quit handler ran, not just
    // the action's signal.
    EXPECT_EQ(desk.exitCode, 0);
    EXPECT_TRUE(desk.app().database().isClosing());
    EXPECT_FALSE(desk.window().isVisible());
}

} // namespace
} // namespace kinloom::testing
