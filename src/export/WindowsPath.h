#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
// The Win32 API without its min and max macros, which would break std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kinloom::exports {

// The path as the system's own calls take it whatever its length: absolute, with backslashes and
// the "\\?\" prefix, which lifts the limit of 260 characters (Qt's own file calls add it too).
inline QString systemPath(const QString& path) {
    const QString native =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QLatin1String("\\\\?\\"))) return native;
    if (native.startsWith(QLatin1String("\\\\")))
        return QLatin1String("\\\\?\\UNC\\") + native.mid(2);
    return QLatin1String("\\\\?\\") + native;
}

} // namespace kinloom::exports
#endif
