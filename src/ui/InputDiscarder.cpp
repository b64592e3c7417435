#include "ui/InputDiscarder.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace kinloom {

namespace {
// The widget an event is for: the widget itself, the widget of a native window, or the nearest
// widget up the parent chain (a menu action, a shortcut).
QWidget* widgetOf(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
        return nullptr;
    }
    for (QObject* object = receiver; object; object = object->parent())
        if (auto* widget = qobject_cast<QWidget*>(object)) return widget;
    return nullptr;
}

// True when input for the receiver belongs to the dialog: one of its controls, or a popup of one
// of them (a combo box's list, a context menu).
bool isInside(QObject* receiver, QWidget* dialog) {
    for (QObject* object = widgetOf(receiver); object; object = object->parent())
        if (object == dialog) return true;
    return false;
}

// True when the receiver lies in a popup window. While a modal dialog is up, Qt keeps the user's
// input from every other window but lets popups have it; the main window cannot open one then,
// so a popup on the screen was opened by the dialog. The name field's completion list is such a
// popup without any parent, which the parent chain above never reaches.
bool isInPopup(QObject* receiver) {
    const QWidget* widget = widgetOf(receiver);
    return widget && widget->window()->windowType() == Qt::Popup;
}
} // namespace

InputDiscarder::InputDiscarder() {
    qApp->installEventFilter(this);
}

InputDiscarder::~InputDiscarder() {
    qApp->removeEventFilter(this);
}

bool InputDiscarder::isUserInput(int eventType) {
    switch (eventType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

bool InputDiscarder::eventFilter(QObject* receiver, QEvent* event) {
    if (!isUserInput(event->type())) return false;
    // The dialog a command shows, and every popup it opens, takes its input as usual.
    if (QWidget* dialog = QApplication::activeModalWidget();
        dialog && (isInside(receiver, dialog) || isInPopup(receiver)))
        return false;
    // Accepted, so that a shortcut override does not go on to look for a shortcut.
    event->accept();
    return true;
}

} // namespace kinloom
