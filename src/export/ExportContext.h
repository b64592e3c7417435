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
    // known without an extra pass over the data.
    std::function<void(qint64 done, std::optional<qint64> total)> progress;
};

// Everything an export uses, and nothing else: the connection, the status log, the dialog seam,
// the output folder, where its file goes, and the hooks.
struct ExportContext {
    Connection* database = nullptr; // nothing while no database is connected
    StatusLog& log;
    UserInterface& ui;
    // The folder the file goes to; throws FileError (or ends the program) when there is none.
    std::function<QString()> outputFolder;
    OutputFactory openOutput;
    ExportHooks hooks = {};

    bool stopRequested() const { return hooks.stopRequested && hooks.stopRequested(); }
};

} // namespace kinloom::exports
