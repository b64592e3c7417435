#pragma once

#include "cli/Jobs.h"

namespace kinloom {
class Connection;
}

namespace kinloom::cli {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed) stop the command-line run instead of
// killing it outright: the export under way drops its unfinished file, so no partial or temporary
// file is left behind. So does a standard output whose reader has gone (`kinloom-extract | head`):
// SIGPIPE is ignored while the handlers are installed, and the write that fails stops the run
// (see outputClosed).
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

    // Standard output was closed at its other end: the run stops as for a signal. The first
    // reason to stop is the one kept. Safe to call from any thread.
    static void outputClosed();

    // What asked the run to stop, or 0: a signal's number (on Windows: SIGINT for Ctrl-C, SIGTERM
    // for the other console events), or ClosedOutput.
    static int received();
    // The number received() answers after outputClosed(): SIGPIPE's, whose status (141) a shell
    // shows when a program is ended by writing to a closed pipe. Windows has no such signal; the
    // number is the same there.
    static constexpr int ClosedOutput = 13;
    // The exit status after that: 128 + its number (130 for SIGINT, 143 for SIGTERM, 129 for
    // SIGHUP, 141 for a closed standard output).
    static int exitStatus();
    // The message for standard error once the run has stopped: why it stopped.
    static const char* stopMessage();
};

} // namespace kinloom::cli
