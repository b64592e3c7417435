#pragma once

#include <QIcon>

namespace kinloom {

// The program's icon: the icon theme's "kinloom-db-extract" where the installed package put one
// there, otherwise the copy built into the program, so that the window has its icon also under
// a plain window manager or when run from the build folder.
QIcon windowIcon();

} // namespace kinloom
