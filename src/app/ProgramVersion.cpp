#include "app/ProgramVersion.h"

#include "KinloomVersion.h"

#include <QStringList>

namespace kinloom {

QString programVersion() {
    return QStringLiteral(KINLOOM_VERSION);
}

QString versionText(const QString& program) {
    const QStringList lines = {
        program + QStringLiteral(" (Kinloom DB Extract) ") + programVersion(),
        QStringLiteral("Copyright (C) 2021-2026 Kinloom DB Extract developers."),
        QStringLiteral("License GPLv3+: GNU GPL version 3 or later "
                       "<https://gnu.org/licenses/gpl.html>."),
        QStringLiteral("This is free software: you are free to change and redistribute it."),
        QStringLiteral("There is NO WARRANTY, to the extent permitted by law."),
    };
    // Printed as the help text is: a line feed, which standard output's text mode makes the
    // platform's end of line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace kinloom
