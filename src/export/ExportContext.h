#pragma once

#include "export/ExportOutput.h"

#include <QString>

#include <functional>
#include <optional>

namespace kinloom {
class Connection;
class StatusLog;
class UserInterface;
} // namespace kinloom

namespace kinloom::exports {

// What the program around a run may ask of it besides the status log. Every hook is optional.
struct ExportHooks {
    // Asked between rows: true stops the run, which drops its unfinished file (the earlier file
    // stays) and reports the file as not written.
    std::function<bool()> stopRequested;
    // Told after every row (or tree) read: how many are done, and of how many where that is
    // known without an extra pass over the data; told 0 before the query runs when it is known.
    std::function<void(qint64 done, std::optional<qint64> total)> progress;
    // Given the step that puts a finished export's file (or parts) in place of the earlier ones,
    // once the run no longer uses the connection. Empty: the step runs at once. A caller that
    // runs several exports at a time runs the step itself, on the thread of the run, once every
    // export before this one is in place (so a file object lives and dies on the thread that
    // made it), or returns without running it (so the earlier files stay) when the run ends
    // before then. The step throws FileError when it fails, which the run reports as its own.
    std::function<void(std::function<void()> step)> putInPlace;
};

// Everything an export uses, and nothing else: the connection, the status log, the dialog seam,
// the output folder, where its file goes, the hooks and how long a file may grow.
struct ExportContext {
    Connection* database = nullptr; // nothing while no database is connected
    StatusLog& log;
    UserInterface& ui;
    // The folder the file goes to; throws FileError (or ends the program) when there is none.
    std::function<QString()> outputFolder;
    OutputFactory openOutput;
    ExportHooks hooks = {};
    // More than this many records go into parts of at most this many ("<stem>_1.csv", ...);
    // nothing: one file, however long.
    std::optional<qint64> splitLines = {};

    bool stopRequested() const { return hooks.stopRequested && hooks.stopRequested(); }
};

} // namespace kinloom::exports
