#include "cli/StopSignals.h"

#include "db/Connection.h"

#include <atomic>
#include <csignal>

#ifdef SIGPIPE
static_assert(SIGPIPE == kinloom::cli::StopSignals::ClosedOutput,
              "a closed output ends the run with the status SIGPIPE would have given it");
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kinloom::cli {

namespace {
// Read by the threads of concurrent exports as well as set by the handler.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler sets it without a lock");
std::atomic<const Connection*> watched[StopSignals::Slots] = {};
static_assert(std::atomic<const Connection*>::is_always_lock_free,
              "the signal handler reads the watched connection without a lock");

void interruptWatched() {
    for (const auto& slot : watched)
        if (const Connection* connection = slot.load()) connection->interrupt();
}

void stop(int signal) {
    receivedSignal = signal;
    interruptWatched();
}

#ifdef _WIN32
// Windows gives a console program 5 seconds after the console is closed (and at log-off or
// shut-down) before it ends the process; the run gets most of them to drop its unfinished file.
constexpr DWORD SettleMilliseconds = 4000;

// Set once the run has settled; a manual-reset event, so that every waiting handler wakes.
class SettledEvent {
public:
    SettledEvent() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~SettledEvent() {
        if (handle_) ::CloseHandle(handle_);
    }
    SettledEvent(const SettledEvent&) = delete;
    SettledEvent& operator=(const SettledEvent&) = delete;

    void set() const {
        if (handle_) ::SetEvent(handle_);
    }
    void reset() const {
        if (handle_) ::ResetEvent(handle_);
    }
    void wait(DWORD milliseconds) const {
        if (handle_) ::WaitForSingleObject(handle_, milliseconds);
    }

private:
    HANDLE handle_;
};

SettledEvent& settledEvent() {
    static SettledEvent event;
    return event;
}

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        stop(SIGINT);
        return TRUE;
    case CTRL_BREAK_EVENT:
        stop(SIGTERM);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: not before the unfinished file is gone.
        stop(SIGTERM);
        settledEvent().wait(SettleMilliseconds);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
extern "C" void onStopSignal(int signal) {
    stop(signal);
}
#endif
} // namespace

StopSignals::StopSignals() {
#ifdef _WIN32
    settledEvent().reset(); // made here, never first inside a handler
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGHUP, onStopSignal);
    // A write to a pipe nobody reads fails with EPIPE instead of ending the program where it
    // stands, unfinished files and all.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopSignals::~StopSignals() {
    for (auto& slot : watched)
        slot.store(nullptr);
#ifdef _WIN32
    // A handler that waits must be let go first: removing a handler waits for those running.
    settled();
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#else
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
#endif
}

void StopSignals::watch(int slot, const Connection* connection) {
    watched[slot].store(connection);
}

void StopSignals::settled() {
#ifdef _WIN32
    settledEvent().set();
#endif
}

void StopSignals::outputClosed() {
    int none = 0;
    if (receivedSignal.compare_exchange_strong(none, ClosedOutput)) interruptWatched();
}

int StopSignals::received() {
    return receivedSignal;
}

int StopSignals::exitStatus() {
    return 128 + receivedSignal;
}

const char* StopSignals::stopMessage() {
    return receivedSignal == ClosedOutput
               ? "kinloom-extract: stopped: standard output was closed (the program reading it "
                 "ended)\n"
               : "kinloom-extract: stopped by a signal\n";
}

} // namespace kinloom::cli
