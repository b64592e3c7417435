#pragma once

#include "cli/Jobs.h"

namespace kinloom {
class Connection;
}

namespace kinloom::cli {

// Ctrl-C (SIGINT) and SIGTERM stop the command-line run instead of killing it outright: the
// export under way drops its unfinished file, so no partial or temporary file is left behind.
//
// On Windows the console's control events do the same: Ctrl-C stops the run as SIGINT does;
// Ctrl-Break, closing the console window, logging off and shutting down stop it as SIGTERM does.
// Windows ends the process as soon as the handler of the last three returns, so that handler
// waits (a little less than the time Windows allows) until the run has dropped its unfinished
// file.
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

    // The exports have ended and no unfinished file is left: a handler waiting for that may let
    // the process end. Called again by the destructor.
    void settled();

    // The signal that asked the run to stop, or 0 (on Windows: SIGINT for Ctrl-C, SIGTERM for the
    // other console events).
    static int received();
    // The exit status after that signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
    static int exitStatus();
};

} // namespace kinloom::cli
