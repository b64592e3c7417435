/*
 * Returns the theme's icon for the program, falling back to the built-in 48- and 256-pixel images.
 */
#include "ui/WindowIcon.h"

namespace kinloom {

QIcon windowIcon() {
    QIcon builtIn;
    builtIn.addFile(QStringLiteral(":/icons/kinloom-db-extract-48.png"), QSize(48, 48));
    builtIn.addFile(QStringLiteral(":/icons/kinloom-db-extract-256.png"), QSize(256, 256));
    return QIcon::fromTheme(QStringLiteral("kinloom-db-extract"), builtIn);
}

} // namespace kinloom
