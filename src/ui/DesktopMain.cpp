#include "app/ProgramVersion.h"
#include "db/PageCacheMemory.h"
#include "ui/DesktopArguments.h"
#include "ui/DesktopSession.h"
#include "ui/EndSignals.h"
#include "ui/KinloomApplication.h"
#include "ui/WindowIcon.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdio>

int main(int argc, char** argv) {
    kinloom::reservePageCacheMemory(); // before anything opens a database
    // Answered before anything needs a display, so that it works on a machine without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kinloom::DesktopRequest request = kinloom::desktopRequest(arguments);
    switch (request.kind) {
    case kinloom::DesktopRequest::Kind::Help:
        std::fputs(kinloom::desktopUsage().toUtf8().constData(), stdout);
        return 0;
    case kinloom::DesktopRequest::Kind::Version:
        std::fputs(kinloom::versionText(QStringLiteral("kinloom-db-extract")).toUtf8().constData(),
                   stdout);
        return 0;
    case kinloom::DesktopRequest::Kind::UnknownOption:
        std::fputs(("kinloom-db-extract: unknown option " + request.option + "\n")
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        std::fputs(kinloom::desktopUsage().toUtf8().constData(), stdout);
        return 2;
    case kinloom::DesktopRequest::Kind::Window:
        break;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display Qt aborts inside QApplication; say plainly what is missing instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(kinloom::noDisplayMessage().toUtf8().constData(), stderr);
        return 1;
    }
#endif
    kinloom::KinloomApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(true);
    // Ties the window to the installed menu entry and icon (kinloom-db-extract.desktop).
    kinloom::KinloomApplication::setDesktopFileName(QStringLiteral("kinloom-db-extract"));
    kinloom::KinloomApplication::setWindowIcon(kinloom::windowIcon());

    kinloom::DesktopSession session;
    // SIGTERM and SIGHUP end the program as it ends itself, once the export under way has dropped
    // its unfinished file; the status is the one a shell shows for a program the signal ended.
    const kinloom::EndSignals endSignals(
        [&session](int signal) { session.window().endFromOutside(128 + signal); });
    application.setBoundary(
        [&session](std::exception_ptr error) { session.handleEscapedException(error); });
    QObject::connect(&session, &kinloom::DesktopSession::finished, &application,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    session.start();
    const int exitCode = application.exec();
    // The session goes before the application object: nothing may reach it from notify() then.
    application.setBoundary({});
    return exitCode;
}
