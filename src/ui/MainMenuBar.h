#pragma once

#include "export/Catalog.h"

#include <QMenuBar>

class QAction;
class QMenu;

namespace kinloom {

// The application's menu bar: the File menu and one menu per data source, whose items are the
// catalogue's exports of that source. Every menu and item carries its name as its objectName; the
// main window finds an item's handler by that name. Nothing in the bar changes after construction.
class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenuBar(const exports::Catalog& catalog, QWidget* parent = nullptr);

    // Every command item (separators left out), in menu order.
    QList<QAction*> commandItems() const;

private:
    // Each builder creates one menu, adds it to the bar, then adds the menu's items in order.
    void FileMenu();
    void andMeMenu();
    void FTDNAMenu();
    void GedMatchMenu();
    void MyHeritageMenu();
    void OtherMenu();

    QMenu* addNamedMenu(const char* name, const QString& text);
    QAction* addItem(QMenu* menu, const char* name, const QString& text);
    void addServiceMenu(const char* name, const char* service);

    const exports::Catalog catalog_;
};

} // namespace kinloom
