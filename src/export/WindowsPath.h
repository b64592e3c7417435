#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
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
