/*
 * Turns SIGTERM and SIGHUP into calls on the GUI thread through a pipe. The constructor makes a
 * non-blocking, close-on-exec pipe, watches its read end with a QSocketNotifier and installs a
 * handler that writes one byte per signal into the write end. readSignals drains the pipe and
 * hands each number to received_. The destructor puts back the saved earlier actions before it
 * clears the shared write end and closes both ends. Elsewhere every member does nothing.
 */
#include "ui/EndSignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#endif

namespace kinloom {

#ifdef Q_OS_UNIX

namespace {
// The pipe's writing end, for the handler; -1 while no object watches.
volatile sig_atomic_t writeEnd = -1;
constexpr int Watched[] = {SIGTERM, SIGHUP};
struct sigaction earlier[std::size(Watched)];

extern "C" void onEndSignal(int signal) {
    const int saved = errno; // the interrupted code may be about to read it
    // A signal number above 255 would be cut to its low byte.
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) static_cast<void>(::write(writeEnd, &number, 1));
    errno = saved;
}

bool configure(int fd) {
    return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
           ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}
} // namespace

EndSignals::EndSignals(std::function<void(int)> received) : received_(std::move(received)) {
    int ends[2];
    // On failure readEnd_ stays -1, so no handler is installed and the destructor does nothing.
    if (::pipe(ends) != 0) return;
    if (!configure(ends[0]) || !configure(ends[1])) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the calls it interrupts go on as if nothing happened
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &action, &earlier[i]);
}

EndSignals::~EndSignals() {
    if (readEnd_ < 0) return;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &earlier[i], nullptr);
    const int fd = writeEnd;
    writeEnd = -1;
    ::close(fd);
    ::close(readEnd_);
}

void EndSignals::readSignals() {
    unsigned char number = 0;
    // The read end is non-blocking, so the loop ends when the pipe is empty instead of stalling
    // the event loop.
    while (::read(readEnd_, &number, 1) == 1)
        received_(number);
}

#else

EndSignals::EndSignals(std::function<void(int)> received) : received_(std::move(received)) {}

EndSignals::~EndSignals() = default;

void EndSignals::readSignals() {}

#endif

} // namespace kinloom
