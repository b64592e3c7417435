#pragma once

#include "export/ExportCommand.h"
#include "export/ExportContext.h"

#include <functional>
#include <optional>
#include <vector>

namespace kinloom {
class Connection;
class StatusLog;
class UserInterface;
} // namespace kinloom

namespace kinloom::cli {

class ProgressDisplay;
class StopSignals;

// Runs the exports several at a time, their files going to outputFolder (which must exist), each on
// a connection of its own to the application's database (the schema step has run on the
// application's connection before), at most `workers` at once. What each export says (its status
// log, its messages) is kept and told in the order given, as soon as every export before it has
// been told; its file is put in place just before, once the export before it is in place. So
// standard output, standard error, the files and the exit status are those of a run of the same
// exports one after another:
// - an error inside an export (its database, its file, memory) stops that export alone, with
//   the same message and status-log lines, also when its file fails to be put in place;
// - an error that ends the application (an unhandled one) ends the run where a run in turn would
//   end: the exports before it are told and kept, the exports after it, which a run in turn
//   would not have started, are stopped, their files dropped unseen and their words untold;
// - a stop signal ends it after the first export it stopped, as a run in turn does (exports that
//   finished later in the order are dropped too: a run in turn would not have started them).
// How a run of several exports at a time ended.
enum class JobsEnd {
    CarriedOn,
    MustEnd,    // the application must end (the error has been reported through the
                // application's handler of last resort)
    NotStarted, // no second connection could be opened: the caller runs the exports in turn
};

// Everything a run of several exports at a time needs, lent by the caller for the run's length.
struct JobsPlan {
    // The database the application's connection has open (the schema step has run on it); each
    // worker opens a connection of its own to it, for reading only when that one is.
    QString databaseFile;
    bool readOnly = false;
    // Where the files go (it must exist); the exports in the order given; at most this many at
    // once; the files' layout.
    QString outputFolder;
    std::vector<const exports::ExportCommand*> commands;
    int workers = 1;
    exports::FileLayout layout;
    // Where what each export said is told, in the order given.
    StatusLog& log;
    UserInterface& ui;
    // The program's boundary: runs an operation under its handler of last resort, and answers
    // false when the application must end (the error has been reported there).
    std::function<bool(const std::function<void()>&)> guarded;
    // The stop signals watch every worker's connection; the display shows each export from its
    // start until it has read its rows.
    StopSignals& stopSignals;
    ProgressDisplay& display;
    // Once the exports are over, called on this thread with each worker's connection before it
    // closes: the upkeep that a run in turn does on the application's connection belongs to the
    // connections that ran the queries.
    std::function<void(Connection&)> closing;
};

JobsEnd runConcurrently(const JobsPlan& plan);

} // namespace kinloom::cli
