#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace kinloom::testing {

namespace {
void setOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
// HOME and the XDG folders Qt consults, all inside the given folder. Windows asks the registry
// for the Documents folder instead: the Wine prefix the tests run in names it as
// %KINLOOM_TEST_HOME%\Documents (see cmake/wine-run.sh.in), so the variable moves it.
void pointHomeAt(const QString& folder) {
    const QByteArray home = QFile::encodeName(folder);
    qputenv("HOME", home);
    QDir().mkpath(folder + QStringLiteral("/runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
#ifdef _WIN32
    qputenv("KINLOOM_TEST_HOME", QDir::toNativeSeparators(folder).toLocal8Bit());
#endif
}
} // namespace

TempHome::TempHome()
    : dir_(QDir::tempPath() + QStringLiteral("/kinloom home é XXXXXX")), oldHome_(qgetenv("HOME")),
      oldRuntime_(qgetenv("XDG_RUNTIME_DIR")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldData_(qgetenv("XDG_DATA_HOME")), oldTestHome_(qgetenv("KINLOOM_TEST_HOME")) {
    pointHomeAt(dir_.path());
}

TempHome::~TempHome() {
    setOrUnset("HOME", oldHome_);
    setOrUnset("XDG_RUNTIME_DIR", oldRuntime_);
    setOrUnset("XDG_CONFIG_HOME", oldConfig_);
    setOrUnset("XDG_DATA_HOME", oldData_);
    setOrUnset("KINLOOM_TEST_HOME", oldTestHome_);
}

QString TempHome::documents() const {
    return dir_.path() + QStringLiteral("/Documents");
}
QString TempHome::appFolder() const {
    return documents() + QStringLiteral("/Strandwise");
}
QString TempHome::optionsFile() const {
    return appFolder() + QStringLiteral("/KinloomOptions.txt");
}

QString TempHome::makeFolder(const QString& relative) const {
    const QString path = dir_.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

void isolateTestProcess() {
    static QTemporaryDir processHome(QDir::tempPath() + QStringLiteral("/kinloom-test-XXXXXX"));
    pointHomeAt(processHome.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A platform whose Documents folder does not follow the temporary home would let tests write
    // into the real one: stop before any test runs.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QDir::cleanPath(documents) !=
        QDir::cleanPath(processHome.path() + QStringLiteral("/Documents"))) {
        std::fprintf(stderr,
                     "The Documents folder (%s) does not follow the test's home folder; "
                     "on Windows run the tests through the build's wine-run.\n",
                     qPrintable(QDir::toNativeSeparators(documents)));
        std::exit(2);
    }
}

} // namespace kinloom::testing
