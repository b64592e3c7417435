#pragma once

#include "app/App.h"
#include "core/StatusLog.h"
#include "ui/Main.h"

#include <QObject>
#include <exception>
#include <memory>

namespace kinloom {

class QtUserInterface;

// One run of the desktop program: the application object, the status log, the main window and
// the dialogs, wired together, and the start-up sequence run from the event loop.
class DesktopSession : public QObject {
    Q_OBJECT
public:
    // Without a user interface of its own choosing, the session shows real Qt dialogs. The
    // catalogue gives the window's exports and the schema step.
    explicit DesktopSession(UserInterface* ui = nullptr,
                            const exports::Catalog& catalog = exports::catalog());
    ~DesktopSession() override;

    App& app() { return app_; }
    StatusLog& log() { return log_; }
    Main& window() { return window_; }

    // Shows the main window and queues the start-up sequence; it runs from the event loop once
    // the window is on the screen (or after ExposeWaitMs on a platform that does not say so).
    void start();
    static constexpr int ExposeWaitMs = 2000;
    // The start-up sequence at its boundary: App::Event_Open, and the end of the application when
    // it asks for one. Answers false in that case.
    bool runStartup();
    // The handler of last resort for an exception that escaped an event handler.
    void handleEscapedException(std::exception_ptr error);

signals:
    void startupFinished(bool running);
    // The application must end with this exit code.
    void finished(int exitCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queueStartup();

    bool startupQueued_ = false;
    std::unique_ptr<QtUserInterface> ownUi_;
    UserInterface& ui_;
    StatusLog log_;
    App app_;
    Main window_;
};

} // namespace kinloom
