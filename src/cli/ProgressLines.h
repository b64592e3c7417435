#pragma once

#include "export/ExportContext.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

namespace kinloom::cli {

using ProgressClock = std::chrono::steady_clock;

// Where one running export stands, as the progress display shows it.
struct ExportProgress {
    int place = 0; // its place in the run, from 1
    int count = 0; // the exports in the run
    QString name;  // the command-line name of the export
    QString unit;  // what a row of its query is: "rows", or "matches" for the walked trees
    // What its closing count counts where that is not its rows ("trees"), shown as a count
    // alone: how many there will be is known only at the end. Empty: nothing besides the rows.
    QString countedUnit;
    exports::RunStage stage = exports::RunStage::Query;
    qint64 done = 0;
    std::optional<qint64> total; // known only when it costs no extra pass over the data
    qint64 counted = 0;
    ProgressClock::time_point started;
    std::optional<std::chrono::milliseconds> left; // the time it still needs, where trusted
};

// "0:07", "12:34", "1:02:03".
QString formatDuration(std::chrono::milliseconds duration);

// One line of the display, at most `columns` - 1 characters wide, so that it never wraps:
// "[5/17] FTDNA_Segments  1,234/5,000 rows  24%  0:03 elapsed, 0:09 left",
// "[2/17] FTDNA_Trees  reading persons  0:02 elapsed",
// "[9/17] MyHeritage_Trees  4,321 trees  120,000/250,000 matches  48%  0:05 elapsed".
// Rows past their total show that the total was an estimate: they are counted alone then.
QString progressLine(const ExportProgress& progress, ProgressClock::time_point now, int columns);

// The display of every running export, in the order of the run: a line each, or, when they do
// not fit in `mostLines`, the first ones and a last line that says how many more are running.
QStringList progressLines(std::vector<ExportProgress> running, ProgressClock::time_point now,
                          int columns, int mostLines);

} // namespace kinloom::cli
