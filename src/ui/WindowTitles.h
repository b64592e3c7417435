#pragma once

#include <QString>

namespace kinloom::WindowTitles {

// The program's name as the user knows it: the main window's title until a database is open,
// and part of every dialog's title. Without it, the window system shows the executable's file
// name in an empty title.
QString programName();

// A dialog's title: its own title followed by the program's name, as desktops write the titles
// of an application's windows; the name alone for a dialog without a title of its own. Written
// here rather than left to Qt's application display name, which only some platforms add, and
// which they would also add to the main window's title once it names the open database.
QString forDialog(const QString& ownTitle);

} // namespace kinloom::WindowTitles
