#include "cli/StopSignals.h"

#include "db/Connection.h"

#include <atomic>
#include <csignal>

namespace kinloom::cli {

namespace {
volatile std::sig_atomic_t receivedSignal = 0;
std::atomic<const Connection*> watched{nullptr};
static_assert(std::atomic<const Connection*>::is_always_lock_free,
              "the signal handler reads the watched connection without a lock");

extern "C" void onStopSignal(int signal) {
    receivedSignal = signal;
    if (const Connection* connection = watched.load()) connection->interrupt();
}
} // namespace

StopSignals::StopSignals() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals() {
    watched.store(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void StopSignals::watch(const Connection* connection) { watched.store(connection); }

int StopSignals::received() { return receivedSignal; }

int StopSignals::exitStatus() { return 128 + receivedSignal; }

} // namespace kinloom::cli
