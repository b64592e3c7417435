/*
 * Sends messages and the closing report through App::instance(), its dialog seam and its status
 * log.
 */
#include "app/App.h"

namespace kinloom {

namespace Utilities {

void ShowMsg(const QString& message, const QString& explanation) {
    showMessage(App::instance().ui(), message, explanation);
}

} // namespace Utilities

namespace StringFunctions {

void EndofExtract(qint64 count) {
    endOfExtract(App::instance().log(), count);
}

} // namespace StringFunctions

} // namespace kinloom
