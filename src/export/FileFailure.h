#pragma once

#include "core/Errors.h"

#include <QDir>
#include <QString>

namespace kinloom::exports {

// Throws FileError "<what> <file>: <reason>", the file named as the system names it (backslashes
// on Windows): the file the user knows, never a temporary name.
[[noreturn]] inline void failFile(const char* what, const QString& file, const QString& reason) {
    throw FileError((QLatin1String(what) + QLatin1Char(' ') + QDir::toNativeSeparators(file) +
                     QStringLiteral(": ") + reason)
                        .toStdString());
}

} // namespace kinloom::exports
