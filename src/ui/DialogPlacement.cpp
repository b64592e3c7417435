#include "ui/DialogPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kinloom {

void placeDialog(QDialog& dialog, QWidget* owner) {
    if (owner && owner->window()->isVisible() && !owner->window()->isMinimized()) return;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    dialog.adjustSize();
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    // A position of its own: Qt no longer places the dialog over the hidden owner.
    dialog.move(frame.topLeft());
}

} // namespace kinloom
