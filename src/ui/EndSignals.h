#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kinloom {

// SIGTERM (a log-out or a shut-down, `kill`) and SIGHUP (the terminal the window was started from
// was closed) end the desktop program as it ends itself, instead of killing it where it stands
// with an export's unfinished file beside the earlier one. The handler only writes the signal's
// number into a pipe; the event loop reads it and tells `received` on the GUI thread. While an
// export runs, the window keeps painting and so keeps reading its events: the export hears of the
// signal within a paint or two.
//
// One object at a time; where the system has no such signals (Windows, where the session's end
// reaches the program as a request of the session manager), it does nothing.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(std::function<void(int signal)> received);
    ~EndSignals() override; // the default actions come back
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    void readSignals();

    std::function<void(int)> received_;
    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kinloom
