#include "ui/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace kinloom {

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MainMenuBar"));
    FileMenu();
    andMeMenu();
    FTDNAMenu();
    GedMatchMenu();
    MyHeritageMenu();
    OtherMenu();
}

QList<QAction*> MainMenuBar::commandItems() const {
    QList<QAction*> items;
    for (QAction* menuAction : actions()) {
        if (!menuAction->menu()) continue;
        for (QAction* item : menuAction->menu()->actions())
            if (!item->isSeparator()) items << item;
    }
    return items;
}

QMenu* MainMenuBar::addNamedMenu(const char* name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction* MainMenuBar::addItem(QMenu* menu, const char* name, const QString& text) {
    QAction* item = menu->addAction(text);
    item->setObjectName(QLatin1String(name));
    return item;
}

void MainMenuBar::FileMenu() {
    QMenu* menu = addNamedMenu("FileMenu", QStringLiteral("&File"));
    addItem(menu, "FileOpenDatabase", QStringLiteral("Open Database"));
    addItem(menu, "FileOutputLocation", QStringLiteral("Output Location"));
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QStringLiteral("UntitledSeparator"));
    // A separator keeps no caption of its own: some styles would draw the "-" beside the line.
    QAction* quit = addItem(menu, "FileQuit", QStringLiteral("&Quit"));
    // The platform's standard quit key; where the platform has none (Windows), the primary
    // command modifier with Q, as on the Mac.
    quit->setShortcuts(QKeySequence::Quit);
    if (quit->shortcuts().isEmpty()) quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::andMeMenu() {
    QMenu* menu = addNamedMenu("andMeMenu", QStringLiteral("23andMe"));
    addItem(menu, "andMeRelatives", QStringLiteral("Relatives"));
    addItem(menu, "andMeSegments", QStringLiteral("Segments"));
    addItem(menu, "andMeICWs", QStringLiteral("ICWs"));
}

void MainMenuBar::FTDNAMenu() {
    QMenu* menu = addNamedMenu("FTDNAMenu", QStringLiteral("FTDNA"));
    addItem(menu, "FTDNARelatives", QStringLiteral("Relatives"));
    addItem(menu, "FTDNASegments", QStringLiteral("Segments"));
    addItem(menu, "FTDNAICWs", QStringLiteral("ICWs"));
    addItem(menu, "FTDNATrees", QStringLiteral("Trees"));
}

void MainMenuBar::GedMatchMenu() {
    QMenu* menu = addNamedMenu("GedMatchMenu", QStringLiteral("GedMatch"));
    addItem(menu, "GedMatchRelatives", QStringLiteral("Relatives"));
    addItem(menu, "GedMatchSegments", QStringLiteral("Segments"));
    addItem(menu, "GedMatchICWs", QStringLiteral("ICWs"));
}

void MainMenuBar::MyHeritageMenu() {
    QMenu* menu = addNamedMenu("MyHeritageMenu", QStringLiteral("MyHeritage"));
    addItem(menu, "MyHeritageRelatives", QStringLiteral("Relatives"));
    addItem(menu, "MyHeritageSegments", QStringLiteral("Segments"));
    addItem(menu, "MyHeritageICWs", QStringLiteral("ICWs"));
    addItem(menu, "MyHeritageTrees", QStringLiteral("Trees"));
}

void MainMenuBar::OtherMenu() {
    QMenu* menu = addNamedMenu("OtherMenu", QStringLiteral("Other"));
    addItem(menu, "OtherRelatives", QStringLiteral("Relatives"));
    addItem(menu, "OtherICWs", QStringLiteral("ICWs"));
    addItem(menu, "OtherTrees", QStringLiteral("Trees"));
}

} // namespace kinloom
