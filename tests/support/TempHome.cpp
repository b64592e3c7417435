#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <sys/stat.h>

namespace kinloom::testing {

namespace {
void setOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull())
        ::unsetenv(name);
    else
        ::setenv(name, value.constData(), 1);
}
// HOME and the XDG folders Qt consults, all inside the given folder.
void pointHomeAt(const QString& folder) {
    const QByteArray home = QFile::encodeName(folder);
    ::setenv("HOME", home.constData(), 1);
    const QByteArray runtime = home + "/runtime";
    ::mkdir(runtime.constData(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
}
} // namespace

TempHome::TempHome()
    : dir_(QDir::tempPath() + QStringLiteral("/kinloom home é XXXXXX")), oldHome_(qgetenv("HOME")),
      oldRuntime_(qgetenv("XDG_RUNTIME_DIR")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldData_(qgetenv("XDG_DATA_HOME")) {
    pointHomeAt(dir_.path());
}

TempHome::~TempHome() {
    setOrUnset("HOME", oldHome_);
    setOrUnset("XDG_RUNTIME_DIR", oldRuntime_);
    setOrUnset("XDG_CONFIG_HOME", oldConfig_);
    setOrUnset("XDG_DATA_HOME", oldData_);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace kinloom::testing
