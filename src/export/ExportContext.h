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

// What a run is doing, as its progress hook is told it.
enum class RunStage {
    Query,   // running its query: nothing read yet (a sort happens here)
    Persons, // the walked trees reading their person table whole, before the trees that need it
    Rows,    // reading the query's rows
};

// How far a run is.
struct RunProgress {
    RunStage stage = RunStage::Query;
    qint64 read = 0;             // rows of the query read so far (for the walked trees: matches)
    std::optional<qint64> total; // the query's rows, where one count of a table gives them
    qint64 counted = 0;          // what the status log's closing count counts so far
};

// What the program around a run may ask of it besides the status log. Every hook is optional.
struct ExportHooks {
    // Asked between rows: true stops the run, which drops its unfinished file (the earlier file
    // stays) and reports the file as not written.
    std::function<bool()> stopRequested;
    // Told after every row read, and as the run enters a stage: before the query runs, and when
    // a walk starts and ends reading its person table. The total is known where one count of a
    // table gives it, without an extra pass over the data.
    std::function<void(const RunProgress& progress)> progress;
    // Asked once a finished export no longer uses the connection, before its file (or parts)
    // take the place of the earlier ones; the run then puts them in place itself. Empty: at
    // once. A caller that runs several exports at a time answers once every export before this
    // one is in place: true to go on, false when the run ended before then (the new files are
    // dropped and the earlier ones stay).
    std::function<bool()> waitForTurn;
};

// How the command-line tool shapes the files it writes; the window writes them as the defaults say.
struct FileLayout {
    // More than this many records go into parts of at most this many ("<stem>_1.csv", ...);
    // nothing: one file, however long.
    std::optional<qint64> splitLines = {};
    // Each file (and part) starts with the UTF-8 byte-order mark, for spreadsheet programs that
    // read a file without one in a legacy code page. An empty file (a tree export that found no
    // tree) stays empty.
    bool byteOrderMark = false;
};

// Everything an export uses, and nothing else: the connection, the status log, the dialog seam,
// the output folder, where its file goes, the hooks and the layout of its files.
struct ExportContext {
    Connection* database = nullptr; // nothing while no database is connected
    StatusLog& log;
    UserInterface& ui;
    // The folder the file goes to; throws FileError (or ends the program) when there is none.
    std::function<QString()> outputFolder;
    OutputFactory openOutput;
    ExportHooks hooks = {};
    FileLayout layout = {};

    bool stopRequested() const { return hooks.stopRequested && hooks.stopRequested(); }
};

} // namespace kinloom::exports
