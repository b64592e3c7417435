#pragma once

#include <QString>

namespace kinloom {

// The program's version, as the build set it.
QString programVersion();

// What `--version` prints for the program named `program`: its name, the package's name and
// version, the copyright and the licence notice, each line ending in a line feed.
QString versionText(const QString& program);

} // namespace kinloom
