#pragma once

#include <QString>

namespace kinloom {
class UserInterface;
}

namespace kinloom::detail {

// Native path of "Strandwise" inside the user's Documents folder; throws FileError when the
// platform names no Documents folder.
QString appFolderPath();

// The application folder, created with its parents when missing (the new folder gets 0755).
// Throws FileError when it cannot be created; a complaint about the new folder's rights goes to ui.
QString ensureAppFolder(UserInterface& ui);

// True when a file or folder exists at the native path (an empty path names nothing).
bool itemExists(const QString& nativePath);
// True when the path names an existing folder (not a file).
bool folderExists(const QString& nativePath);

} // namespace kinloom::detail
