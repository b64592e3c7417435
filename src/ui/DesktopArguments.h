#pragma once

#include <QString>
#include <QStringList>

namespace kinloom {

// What the desktop program's command line asks for, answered before any window (or the
// application object, which needs a display) is made.
struct DesktopRequest {
    enum class Kind {
        Window,        // open the window; Qt reads its own options itself
        Help,          // --help or -h
        Version,       // --version
        UnknownOption, // an option neither this program nor Qt knows
    };
    Kind kind = Kind::Window;
    QString option; // the unknown option, as given
};

// The arguments without the program's name. The first request for help or the version wins;
// Qt's own options (-platform NAME, -style=NAME, --reverse, ...) and their values are let
// through, and so is every argument that is not an option.
DesktopRequest desktopRequest(const QStringList& arguments);

// The short usage that --help prints, each line ending in a line feed.
QString desktopUsage();

// What the program says when there is no display to open its window on.
QString noDisplayMessage();

} // namespace kinloom
