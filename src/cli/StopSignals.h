#pragma once

#include "cli/Jobs.h"

namespace kinloom {
class Connection;
}

namespace kinloom::cli {

// Ctrl-C (SIGINT) and SIGTERM stop the command-line run instead of killing it outright: the
// export under way drops its unfinished file, so no partial or temporary file is left behind.
class StopSignals {
public:
    StopSignals();  // installs the handlers
    ~StopSignals(); // restores the default actions
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The statement running on this connection is interrupted when a signal arrives, so a long
    // query (a sort before the first row) stops too. Pass nullptr before the connection closes.
    // Exports that run at the same time each have a slot of their own (1 to Slots - 1).
    static constexpr int Slots = MostJobs + 1;
    void watch(const Connection* connection) { watch(0, connection); }
    void watch(int slot, const Connection* connection);

    // The signal that asked the run to stop, or 0.
    static int received();
    // The exit status after that signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
    static int exitStatus();
};

} // namespace kinloom::cli
