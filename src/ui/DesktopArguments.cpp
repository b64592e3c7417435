#include "ui/DesktopArguments.h"

#include <QtGlobal>
#include <array>

namespace kinloom {

namespace {

// The options Qt's application object reads itself, in QGuiApplication, QApplication and the
// X11 platform, without their leading dash; Qt accepts each with one dash or two.
struct QtOption {
    const char* name;
    bool takesValue; // the next argument, or "=VALUE" joined to the option
};
constexpr std::array QtOptions{
    QtOption{"platform", true},
    QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},
    QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true},
    QtOption{"geometry", true},
    QtOption{"qwindowtitle", true},
    QtOption{"title", true},
    QtOption{"qwindowicon", true},
    QtOption{"icon", true},
    QtOption{"session", true},
    QtOption{"display", true},
    QtOption{"name", true},
    QtOption{"visual", true},
    QtOption{"style", true},
    QtOption{"stylesheet", true},
    QtOption{"qmljsdebugger", true},
    QtOption{"reverse", false},
    QtOption{"testability", false},
    QtOption{"sync", false},
    QtOption{"nograb", false},
    QtOption{"dograb", false},
    QtOption{"widgetcount", false},
};

// How many arguments Qt's option at `at` takes up (1 or 2); 0 when it is none of Qt's.
int qtOptionLength(const QStringList& arguments, qsizetype at) {
    QString option = arguments[at].mid(1);
    if (option.startsWith(QLatin1Char('-'))) option.remove(0, 1);
#ifdef Q_OS_MACOS
    // What macOS itself hands a program: a process serial number from old Finders, and the
    // user-default arguments ("-NSDocumentRevisionsDebugMode YES") that Xcode passes.
    if (option.startsWith(QLatin1String("psn_"))) return 1;
    if (option.startsWith(QLatin1String("NS")) || option.startsWith(QLatin1String("Apple")))
        return at + 1 < arguments.size() ? 2 : 1;
#endif
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? option : option.left(equals);
    for (const QtOption& known : QtOptions) {
        if (name != QLatin1String(known.name)) continue;
        if (!known.takesValue) return equals < 0 ? 1 : 0;
        return equals >= 0 || at + 1 == arguments.size() ? 1 : 2;
    }
    return 0;
}

} // namespace

DesktopRequest desktopRequest(const QStringList& arguments) {
    for (qsizetype at = 0; at < arguments.size();) {
        const QString& argument = arguments[at];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {DesktopRequest::Kind::Help, {}};
        if (argument == QLatin1String("--version")) return {DesktopRequest::Kind::Version, {}};
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            ++at;
            continue;
        }
        const int length = qtOptionLength(arguments, at);
        if (length == 0) return {DesktopRequest::Kind::UnknownOption, argument};
        at += length;
    }
    return {};
}

QString desktopUsage() {
    return QStringLiteral(
        "Usage: kinloom-db-extract [--help | --version] [Qt options]\n"
        "\n"
        "Opens the Kinloom DB Extract window, whose menus export a Kinloom database to CSV "
        "files.\n"
        "To export from a terminal or a script, without a window, use the command-line tool\n"
        "kinloom-extract (kinloom-extract --help lists its options).\n"
        "\n"
        "  -h, --help   show this help and exit\n"
        "  --version    show the version, the copyright and the licence, and exit\n"
        "\n"
        "Qt's own options (-platform NAME, -style NAME, -display NAME, ...) are read as every "
        "Qt program reads them.\n");
}

QString noDisplayMessage() {
    return QStringLiteral(
        "kinloom-db-extract: No display found (DISPLAY is not set), so the window cannot open.\n"
        "The command-line tool kinloom-extract does the same exports without a window:\n"
        "  kinloom-extract --db Kinloom.db --out FOLDER\n"
        "(kinloom-extract --help lists its options).\n");
}

} // namespace kinloom
