#pragma once

#include "export/Catalog.h"

#include <QMenuBar>

class QAction;
class QMenu;

namespace kinloom {

// The application's menu bar: the File menu and then one menu per service of the catalogue, in its
// order, whose items are the catalogue's exports of that service. Every menu and item carries its
// name as its objectName; the main window finds an item's handler by that name. Nothing in the bar
// changes after construction.
class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenuBar(const exports::Catalog& catalog, QWidget* parent = nullptr);

    // Every command item (separators left out), in menu order.
    QList<QAction*> commandItems() const;

private:
    // Each builder creates one menu, adds it to the bar, then adds the menu's items in order.
    void FileMenu();
    void addServiceMenu(const exports::Service& service);

    QMenu* addNamedMenu(const char* name, const QString& text);
    QAction* addItem(QMenu* menu, const char* name, const QString& text);

    const exports::Catalog catalog_;
};

} // namespace kinloom
