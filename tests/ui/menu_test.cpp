#include "UiHarness.h"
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

struct ItemRow {
    const char* name;
    const char* text;
};

struct MenuRow {
    const char* name;
    const char* text;
    std::vector<ItemRow> items;
};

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

QAction* findItem(Main& window, const QString& name) {
    for (QAction* item : window.mainMenuBar()->commandItems())
        if (item->objectName() == name) return item;
    return nullptr;
}

// Every menu item enabled and visible, menus included.
void expectAllEnabled(Main& window) {
    for (QAction* menuAction : window.mainMenuBar()->actions()) {
        EXPECT_TRUE(menuAction->isEnabled()) << menuAction->objectName().toStdString();
        for (QAction* item : menuAction->menu()->actions()) {
            EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
            EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
        }
    }
}

class MenuTest : public ::testing::Test {
protected:
    ScriptedDesk desk;
};

TEST_F(MenuTest, BarHoldsTheSixMenusAndTwentyItemsInOrder) {
    Main& window = desk.window();
    ASSERT_EQ(window.menuBar(), window.mainMenuBar());
    const QList<QAction*> menus = window.mainMenuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(kMenus.size()));
    int itemCount = 0;
    for (std::size_t m = 0; m < kMenus.size(); ++m) {
        const MenuRow& row = kMenus[m];
        SCOPED_TRACE(row.name);
        QMenu* menu = menus[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(row.name));
        EXPECT_EQ(menu->title(), QString::fromUtf8(row.text));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(row.items.size()));
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            QAction* item = items[i];
            EXPECT_EQ(item->objectName(), QLatin1String(row.items[i].name));
            EXPECT_EQ(item->text(), QString::fromUtf8(row.items[i].text));
            const bool isSeparator = item->objectName() == QLatin1String("UntitledSeparator");
            EXPECT_EQ(item->isSeparator(), isSeparator);
            if (item->objectName() == QLatin1String("FileQuit")) {
                EXPECT_EQ(item->menuRole(), QAction::QuitRole);
                const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Quit);
                EXPECT_EQ(item->shortcut(), standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                                               : standard.first());
                EXPECT_FALSE(item->shortcut().isEmpty());
            } else {
                EXPECT_TRUE(item->shortcut().isEmpty());
            }
            if (!isSeparator) ++itemCount;
        }
    }
    EXPECT_EQ(itemCount, 20);
}

TEST_F(MenuTest, EveryCommandItemHasAHandlerAndEverythingStaysEnabled) {
    QSet<QString> itemNames;
    for (QAction* item : desk.window().mainMenuBar()->commandItems())
        itemNames << item->objectName();
    const QStringList handlers = desk.window().handlerNames();
    EXPECT_EQ(QSet<QString>(handlers.begin(), handlers.end()), itemNames);
    EXPECT_EQ(handlers.size(), 20);

    // Not connected: nothing has been opened yet.
    ASSERT_FALSE(desk.app().isConnected());
    expectAllEnabled(desk.window());
}

TEST_F(MenuTest, UnknownNameReachesNoHandler) {
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    const QString before = desk.notes();
    EXPECT_FALSE(desk.window().dispatch(QStringLiteral("UntitledSeparator")));
    EXPECT_FALSE(desk.window().dispatch(QStringLiteral("FTDNAsegment")));
    EXPECT_EQ(desk.notes(), before);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_FALSE(desk.exitCode);
}

struct ExportRow {
    const char* item;
    const char* service;
    const char* kind;
};

const ExportRow kExports[] = {
    {"andMeRelatives", "23andMe", "Relatives"},
    {"andMeSegments", "23andMe", "Segments"},
    {"andMeICWs", "23andMe", "ICWs"},
    {"FTDNARelatives", "FTDNA", "Relatives"},
    {"FTDNASegments", "FTDNA", "Segments"},
    {"FTDNAICWs", "FTDNA", "ICWs"},
    {"FTDNATrees", "FTDNA", "Trees"},
    {"GedMatchRelatives", "GedMatch", "Relatives"},
    {"GedMatchSegments", "GedMatch", "Segments"},
    {"GedMatchICWs", "GedMatch", "ICWs"},
    {"MyHeritageRelatives", "MyHeritage", "Relatives"},
    {"MyHeritageSegments", "MyHeritage", "Segments"},
    {"MyHeritageICWs", "MyHeritage", "ICWs"},
    {"MyHeritageTrees", "MyHeritage", "Trees"},
    {"OtherRelatives", "Other", "Relatives"},
    {"OtherICWs", "Other", "ICWs"},
    {"OtherTrees", "Other", "Trees"},
};

TEST_F(MenuTest, EachExportItemRunsItsOwnExport) {
    // Started on an empty database: every export finds nothing and says so in the log.
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    for (const ExportRow& row : kExports) {
        SCOPED_TRACE(row.item);
        QAction* item = findItem(desk.window(), QLatin1String(row.item));
        ASSERT_NE(item, nullptr);
        const QString before = desk.notes();
        item->trigger();
        const QString added = desk.notes().mid(before.size());
        const QString file = QStringLiteral("%1_%2.csv").arg(row.service, row.kind);
        // (23andMe Segments puts a notice before its status line.)
        EXPECT_TRUE(added.contains(QStringLiteral("Writing to ") + file + QStringLiteral(" \n")))
            << added.toStdString();
        EXPECT_TRUE(added.contains(QStringLiteral("No %1 %2 found").arg(row.service, row.kind)))
            << added.toStdString();
        EXPECT_TRUE(added.endsWith(QStringLiteral("----------\n"))) << added.toStdString();
    }
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_FALSE(desk.exitCode);
}

TEST_F(MenuTest, QuitItemAndItsShortcutRunTheQuitHandler) {
    ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
    desk.window().show();
    desk.window().activateWindow();
    ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == &desk.window(); }));

    QAction* quit = findItem(desk.window(), QStringLiteral("FileQuit"));
    ASSERT_NE(quit, nullptr);
    // The key reaches the same action as the menu.
    bool triggered = false;
    QObject::connect(quit, &QAction::triggered, [&] { triggered = true; });
    QTest::keySequence(&desk.window(), quit->shortcut());
    EXPECT_TRUE(triggered);
    EXPECT_EQ(desk.exitCode, 0);
    EXPECT_TRUE(desk.app().isClosing());
    EXPECT_FALSE(desk.window().isVisible());
}

} // namespace
} // namespace kinloom::testing
