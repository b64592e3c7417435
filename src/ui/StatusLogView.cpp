#include "ui/StatusLogView.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace kinloom {

StatusLogView::StatusLogView(QWidget* parent) : QPlainTextEdit(parent) {}

bool StatusLogView::isAtBottom() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void StatusLogView::appendAtEnd(const QString& text) {
    if (text.isEmpty()) return;
    if (holding_)
        pending_ += text;
    else
        insertAtEnd(text);
}

void StatusLogView::flush() {
    if (pending_.isEmpty()) return;
    const QString text = std::exchange(pending_, QString());
    insertAtEnd(text);
}

void StatusLogView::release() {
    holding_ = false;
    flush();
}

void StatusLogView::insertAtEnd(const QString& text) {
    // Whether to follow is decided before the text changes the scroll range.
    const bool follow = isAtBottom();
    // A cursor of its own at the very end: the user's insertion point and selection stay put.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void StatusLogView::keyPressEvent(QKeyEvent* event) {
    // A read-only text area handles Home and End alone, but not with Ctrl as in every other
    // text view.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                               ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace kinloom
