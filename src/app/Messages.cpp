#include "app/App.h"

namespace kinloom {

namespace Utilities {

void ShowMsg(const QString& message, const QString& explanation) {
    UserInterface& ui = App::instance().ui();
    // The dialog also ends any wait cursor a command had set.
    ui.setCursor(Cursor::PointingHand);
    QString text = message;
    text.replace(QLatin1Char('~'), nativeEol());
    ui.showMessage(text, explanation);
}

} // namespace Utilities

namespace StringFunctions {

void EndofExtract(qint64 count) {
    StatusLog& log = App::instance().log();
    if (count > 0) log.append(QString::number(count) + QStringLiteral(" written"));
    log.append(nativeEol() + QStringLiteral("----------") + nativeEol());
}

} // namespace StringFunctions

} // namespace kinloom
