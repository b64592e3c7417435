#include "cli/StopSignals.h"

#include "db/Connection.h"

#include <atomic>
#include <csignal>

namespace kinloom::cli {

namespace {
// Read by the threads of concurrent exports as well as set by the handler.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler sets it without a lock");
std::atomic<const Connection*> watched[StopSignals::Slots] = {};
static_assert(std::atomic<const Connection*>::is_always_lock_free,
              "the signal handler reads the watched connection without a lock");

extern "C" void onStopSignal(int signal) {
    receivedSignal = signal;
    for (const auto& slot : watched)
        if (const Connection* connection = slot.load()) connection->interrupt();
}
} // namespace

StopSignals::StopSignals() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals() {
    for (auto& slot : watched)
        slot.store(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void StopSignals::watch(int slot, const Connection* connection) {
    watched[slot].store(connection);
}

int StopSignals::received() {
    return receivedSignal;
}

int StopSignals::exitStatus() {
    return 128 + receivedSignal;
}

} // namespace kinloom::cli
