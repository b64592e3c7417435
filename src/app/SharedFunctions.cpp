/*
 * Forwards the named helpers to the dialog seam and status log of App::instance(), so code with
 * neither at hand can ask for a file, report a database error or a message, or close an extract.
 */
#include "app/SharedFunctions.h"

#include "app/App.h"
#include "db/DatabaseError.h"

namespace kinloom {

namespace FileMethods {

std::optional<QString> GetFile(const OpenFileRequest& dialog) {
    return App::instance().ui().chooseFile(dialog);
}

void myDatabaseException(const QString& operation, const DatabaseError& error) {
    // The engine's message is read as UTF-8.
    showDatabaseError(App::instance().ui(), operation, QString::fromUtf8(error.what()));
}

} // namespace FileMethods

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
