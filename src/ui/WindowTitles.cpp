/*
 * Supplies the program's name and joins a dialog's own title to it: a hyphen on Windows, an em
 * dash elsewhere.
 */
#include "ui/WindowTitles.h"

#include <QtGlobal>

namespace kinloom::WindowTitles {

QString programName() {
    return QStringLiteral("Kinloom DB Extract");
}

QString forDialog(const QString& ownTitle) {
    if (ownTitle.isEmpty()) return programName();
#ifdef Q_OS_WIN
    return ownTitle + QStringLiteral(" - ") + programName();
#else
    return ownTitle + QStringLiteral(" \u2014 ") + programName();
#endif
}

} // namespace kinloom::WindowTitles
