#include "ui/DesktopSession.h"

#include "ui/QtUserInterface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

namespace kinloom {

namespace {
std::unique_ptr<QtUserInterface> ownInterface(UserInterface* given) {
    return given ? nullptr : std::make_unique<QtUserInterface>();
}
} // namespace

DesktopSession::DesktopSession(UserInterface* ui, const exports::Catalog& catalog)
    : ownUi_(ownInterface(ui)), ui_(ui ? *ui : *ownUi_),
      app_(ui_, log_, desktopWorkplace(), catalog.schema), window_(app_, catalog) {
    if (ownUi_) ownUi_->attach(&window_);
    connect(&window_, &Main::quitRequested, this, &DesktopSession::finished);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session is ending (a log-out, a shut-down): the export under way stops and
    // drops its unfinished file. The program itself goes on, as the session manager may still
    // cancel the end; when the session does end, nothing unfinished is left behind.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { window_.stopExport(); });
#endif
}

DesktopSession::~DesktopSession() {
    if (ownUi_) ownUi_->attach(nullptr);
}

void DesktopSession::start() {
    window_.show();
    // The start-up sequence may show a dialog at once, centred on the window. Until the window
    // is on the screen, a window manager may still move it from where Qt put it, and the dialog
    // would stand over the old place; so the sequence waits for the window to be exposed.
    QWindow* handle = window_.windowHandle();
    if (handle && !handle->isExposed()) {
        handle->installEventFilter(this);
        QTimer::singleShot(ExposeWaitMs, this, [this] { queueStartup(); });
    } else {
        queueStartup();
    }
}

bool DesktopSession::eventFilter(QObject* watched, QEvent* event) {
    QWindow* handle = window_.windowHandle();
    if (event->type() == QEvent::Expose && watched == handle && handle->isExposed()) queueStartup();
    return false;
}

void DesktopSession::queueStartup() {
    if (startupQueued_) return;
    startupQueued_ = true;
    if (QWindow* handle = window_.windowHandle()) handle->removeEventFilter(this);
    // Dialogs of the start-up sequence need a running event loop, and quitting needs one to end.
    QTimer::singleShot(0, this, [this] { runStartup(); });
}

bool DesktopSession::runStartup() {
    const bool running = app_.runGuarded([this] { app_.Event_Open(); }) == App::Ending::Finished;
    if (!running) window_.endApplication(1);
    emit startupFinished(running);
    return running;
}

void DesktopSession::handleEscapedException(std::exception_ptr error) {
    if (app_.runGuarded([error] { std::rethrow_exception(error); }) != App::Ending::Finished)
        window_.endApplication(1);
}

} // namespace kinloom
