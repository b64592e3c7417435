#pragma once

#include "export/ExportCommand.h"
#include "export/ExportContext.h"

#include <functional>
#include <optional>
#include <vector>

namespace kinloom {
class App;
class Connection;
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

// Once the exports are over, closing is called on this thread with each worker's connection
// before it closes: the upkeep that a run in turn does on the application's connection belongs to
// the connections that ran the queries.
// The display shows each export from its start until it has read its rows.
JobsEnd runConcurrently(App& app, const QString& outputFolder, StopSignals& stopSignals,
                        ProgressDisplay& display,
                        const std::vector<const exports::ExportCommand*>& commands, int workers,
                        const exports::FileLayout& layout,
                        const std::function<void(Connection&)>& closing);

} // namespace kinloom::cli
