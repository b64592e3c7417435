#include "ui/DesktopSession.h"

#include "ui/QtUserInterface.h"

#include <QTimer>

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
}

DesktopSession::~DesktopSession() {
    if (ownUi_) ownUi_->attach(nullptr);
}

void DesktopSession::start() {
    window_.show();
    // Dialogs of the start-up sequence need a running event loop, and quitting needs one to end.
    QTimer::singleShot(0, this, [this] { runStartup(); });
}

bool DesktopSession::runStartup() {
    const bool running = app_.RunGuarded([this] { app_.Event_Open(); });
    if (!running) window_.EndApplication(1);
    emit startupFinished(running);
    return running;
}

void DesktopSession::handleEscapedException(std::exception_ptr error) {
    if (!app_.RunGuarded([error] { std::rethrow_exception(error); })) window_.EndApplication(1);
}

} // namespace kinloom
