#include "ui/MainMenuBar.h"

#include "export/ExportCommand.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <string_view>

namespace kinloom {

MainMenuBar::MainMenuBar(const exports::Catalog& catalog, QWidget* parent)
    : QMenuBar(parent), catalog_(catalog) {
    setObjectName(QStringLiteral("MainMenuBar"));
    FileMenu();
    for (const exports::Service& service : catalog_.services)
        addServiceMenu(service);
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

void MainMenuBar::addServiceMenu(const exports::Service& service) {
    // A service's items are its exports, named and ordered as the export catalogue has them.
    QMenu* menu = addNamedMenu(service.menuName, QString::fromUtf8(service.menuTitle));
    for (const exports::ExportCommand& command : catalog_)
        if (std::string_view(command.service) == service.word)
            addItem(menu, command.itemName, QString::fromLatin1(command.kind));
}

} // namespace kinloom
