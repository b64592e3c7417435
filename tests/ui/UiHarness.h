#pragma once

#include "ScriptedUserInterface.h"
#include "TempHome.h"
#include "TestDatabase.h"
#include "ui/DesktopSession.h"
#include "ui/Main.h"
#include "ui/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kinloom::testing {

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` answers true or the time is up; answers `done()`.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

// Counts the events of one type that reach the objects it is installed on; filters none out.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    const QEvent::Type type_;
};

// Answers real modal dialogs from a timer: each new active modal widget gets the next step. A
// watchdog rejects whatever is still open after ten seconds, so that a wrong interaction fails
// the test instead of hanging it.
class ModalDriver {
public:
    using Step = std::function<void(QWidget* dialog)>;

    explicit ModalDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
        poll_.start(20);
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            timedOut_ = true;
            poll_.stop();
            QObject::connect(&rejecter_, &QTimer::timeout, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
            rejecter_.start(50);
        });
        watchdog_.start(10000);
    }

    std::size_t stepsTaken() const { return next_; }
    bool timedOut() const { return timedOut_; }

private:
    void tick() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == handled_ || next_ >= steps_.size()) return;
        handled_ = dialog;
        steps_[next_++](dialog);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> handled_;
    bool timedOut_ = false;
    QTimer poll_, watchdog_, rejecter_;
};

// A desktop session with scripted dialogs in a temporary home, and the exit code it asked for;
// its exports and schema are the catalogue's.
struct ScriptedDesk {
    explicit ScriptedDesk(const exports::Catalog& catalog = exports::catalog())
        : session(std::make_unique<DesktopSession>(&ui, catalog)) {
        QObject::connect(session.get(), &DesktopSession::finished,
                         [this](int code) { exitCode = code; });
    }

    App& app() { return session->app(); }
    Main& window() { return session->window(); }
    QString notes() const { return session->window().Notes()->toPlainText(); }

    // A real, empty database file in a folder whose name has blanks and non-ASCII letters.
    QString makeDatabase(const QString& name = QStringLiteral("Kinloom.db")) const {
        const QString path =
            home.makeFolder(QStringLiteral("Family data ü")) + QLatin1Char('/') + name;
        createDatabase(path);
        return path;
    }

    // Triggers the command item with this object name; false when the menus have none.
    bool trigger(const char* itemName) {
        for (QAction* item : window().mainMenuBar()->commandItems())
            if (item->objectName() == QLatin1String(itemName)) {
                item->trigger();
                return true;
            }
        return false;
    }

    // First start: the start question is answered "Open" and the open dialog with the file.
    bool startWith(const QString& database) {
        ui.queueAnswer(Answer::Action);
        ui.queueFile(database);
        return session->runStartup();
    }

    TempHome home; // first: everything below lives in it
    ScriptedUserInterface ui;
    std::unique_ptr<DesktopSession> session;
    std::optional<int> exitCode;
};

} // namespace kinloom::testing
