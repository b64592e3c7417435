// Times one export run by the real window, from the menu item's trigger (what Return on the item
// does) to the end of the command, when the file is in place. Start-up and opening the database
// are not timed. Needs a display: run it under xvfb-run (bench/window/window-vs-cli.sh does).
//
// Usage: kinloom-window-timing --db FILE --out DIR --item MENU_ITEM_NAME
// Prints the wall-clock seconds and the process's CPU seconds (user + system; the X server's
// work is not in them), then ends through File > Quit. Runs in a temporary home of its own.
#include "ui/DesktopSession.h"
#include "ui/Main.h"
#include "ui/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

QString argument(const QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own, whose options name the database: start-up asks nothing.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("HOME", home.path().toUtf8());
    const QByteArray runtime = (home.path() + "/runtime").toUtf8();
    QDir().mkpath(QString::fromUtf8(runtime));
    QFile::setPermissions(QString::fromUtf8(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);

    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString database = QFileInfo(argument(args, "--db")).absoluteFilePath();
    const QString output = QFileInfo(argument(args, "--out")).absoluteFilePath();
    const QString item = argument(args, "--item");
    if (database.isEmpty() || output.isEmpty() || item.isEmpty()) {
        std::fputs("Usage: kinloom-window-timing --db FILE --out DIR --item MENU_ITEM_NAME\n",
                   stderr);
        return 2;
    }
    QDir().mkpath(output);
    QDir().mkpath(home.path() + "/Documents/Strandwise");
    QFile options(home.path() + "/Documents/Strandwise/KinloomOptions.txt");
    if (!options.open(QIODevice::WriteOnly)) return 2;
    options.write((QFileInfo(database).fileName() + "\n" + QDir::toNativeSeparators(database) +
                   "\n" + QDir::toNativeSeparators(output) + "\n")
                      .toUtf8());
    options.close();

    kinloom::DesktopSession session;
    std::optional<bool> started;
    QObject::connect(&session, &kinloom::DesktopSession::startupFinished,
                     [&](bool ok) { started = ok; });
    session.start();
    kinloom::Main& window = session.window();
    if (!waitFor([&] { return started.has_value(); }, 60000) || !*started) {
        std::fputs("kinloom-window-timing: start-up failed\n", stderr);
        return 1;
    }
    // The window is on the screen and settled before the clock starts.
    waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000);
    waitFor([] { return false; }, 300);

    QAction* action = nullptr;
    for (QAction* candidate : window.mainMenuBar()->commandItems())
        if (candidate->objectName() == item) action = candidate;
    if (!action) {
        std::fprintf(stderr, "kinloom-window-timing: no menu item %s\n", qPrintable(item));
        return 2;
    }
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    action->trigger(); // the command runs to its end inside
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("%.3f %.3f\n", seconds, cpuSeconds() - cpuBefore);
    std::fflush(stdout);

    window.close();
    return 0;
}
