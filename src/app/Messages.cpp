#include "app/App.h"

namespace kinloom {

void showMessage(UserInterface& ui, const QString& message, const QString& explanation) {
    // The dialog also ends any wait cursor a command had set.
    ui.setCursor(Cursor::PointingHand);
    QString text = message;
    text.replace(QLatin1Char('~'), nativeEol());
    ui.showMessage(text, explanation);
}

void endOfExtract(StatusLog& log, qint64 count) {
    if (count > 0) log.append(QString::number(count) + QStringLiteral(" written"));
    log.append(nativeEol() + QStringLiteral("----------") + nativeEol());
}

namespace Utilities {

void ShowMsg(const QString& message, const QString& explanation) {
    showMessage(App::instance().ui(), message, explanation);
}

} // namespace Utilities

namespace StringFunctions {

void EndofExtract(qint64 count) { endOfExtract(App::instance().log(), count); }

} // namespace StringFunctions

} // namespace kinloom
