#pragma once

#include "core/CreatedRights.h"
#include "core/UserInterface.h"

#include <QString>
#include <optional>

namespace kinloom {

class DatabaseError;

// The functions every part of the program reaches by name. Those that take no dialog seam act on
// the seam or the status log of the application object (App::instance()), which must exist: they
// are for code with no owner at hand.

namespace FileMethods {
// Shows the open-file dialog; the chosen native path, or nothing when cancelled.
std::optional<QString> GetFile(const OpenFileRequest& dialog);
// Shows the database error as showDatabaseError does. No caller has a transaction open, so nothing
// is ever rolled back.
void myDatabaseException(const QString& operation, const DatabaseError& error);
// Gives a created item its rights (an existing item keeps its own); shows
// permissionsFailedMessage() through ui when that fails. The code that creates items is lent the
// dialog seam and never reaches the application object.
void applyCreatedPermissions(const QString& path, CreatedKind kind, UserInterface& ui);
} // namespace FileMethods

namespace Utilities {
// The one way a message reaches the user: "~" becomes a line break, one "Okay" button.
void ShowMsg(const QString& message, const QString& explanation = {});
} // namespace Utilities

namespace StringFunctions {
// The closing report of the status log: "<count> written" when count > 0, then the separator.
void EndofExtract(qint64 count);
} // namespace StringFunctions

} // namespace kinloom
