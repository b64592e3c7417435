#pragma once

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
    QString unit;  // what it counts: "rows" or "trees"
    qint64 done = 0;
    std::optional<qint64> total; // known only when it costs no extra pass over the data
    ProgressClock::time_point started;
};

// "0:07", "12:34", "1:02:03".
QString formatDuration(std::chrono::milliseconds duration);

// The time an export still needs at the pace it has kept so far; nothing until its total is
// known and it has run long enough for the pace to mean something.
std::optional<std::chrono::milliseconds> timeLeft(const ExportProgress& progress,
                                                  ProgressClock::time_point now);

// One line of the display, at most `columns` - 1 characters wide, so that it never wraps:
// "[5/17] FTDNA_Segments  1,234/5,000 rows  24%  0:03 elapsed, 0:09 left".
QString progressLine(const ExportProgress& progress, ProgressClock::time_point now, int columns);

// The display of every running export, in the order of the run: a line each, or, when they do
// not fit in `mostLines`, the first ones and a last line that says how many more are running.
QStringList progressLines(std::vector<ExportProgress> running, ProgressClock::time_point now,
                          int columns, int mostLines);

} // namespace kinloom::cli
