/*
 * Wraps the interface's message call. It resets the cursor first and turns each tilde in the
 * message into the platform's line end; database errors are prefixed with the name of the
 * operation that failed.
 */
#include "core/UserInterface.h"

#include "core/StatusLog.h"

namespace kinloom {

void showMessage(UserInterface& ui, const QString& message, const QString& explanation,
                 MessageKind kind) {
    // The dialog also ends any wait cursor a command had set.
    ui.setCursor(Cursor::PointingHand);
    QString text = message;
    // A tilde marks a line break, so "A~B" shows as two lines.
    text.replace(QLatin1Char('~'), nativeEol());
    ui.showMessage(text, explanation, kind);
}

QString databaseErrorText(const QString& operation, const QString& engineMessage) {
    // For example, "App.GetData" and "no such table" give "App.GetData Database Error: no such
    // table".
    return operation + QStringLiteral(" Database Error: ") + engineMessage;
}

void showDatabaseError(UserInterface& ui, const QString& operation, const QString& engineMessage) {
    showMessage(ui, databaseErrorText(operation, engineMessage), QString(),
                MessageKind::DatabaseError);
}

} // namespace kinloom
