/*
 * Turns where each running export stands into the text lines of the progress display.
 * progressLines orders the exports by their place and decides how many get a line of their own.
 * progressLine builds each of those lines from the stage, the counts and the times. Counts are
 * grouped in threes, durations are formatted as clock times, and every line is cut to one column
 * less than the terminal is wide.
 */
#include "cli/ProgressLines.h"

#include <algorithm>

namespace kinloom::cli {

namespace {
using std::chrono::milliseconds;

// 1234567 gives "1,234,567", the same on every machine whatever its locale.
QString grouped(qint64 number) {
    // The digits of the magnitude are grouped first and the sign is put back afterwards: -1234
    // becomes "1234", then "1,234", then "-1,234".
    QString digits = QString::number(number < 0 ? -number : number);
    // Commas are inserted from the right: for "1234567", inserting at 4 and then at 1 gives
    // "1234,567" and then "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

QString fitted(const QString& line, int columns) {
    // One column is kept free so a line of the full width never makes the terminal wrap. The room
    // is at least one character, even when columns is 0 or negative.
    const qsizetype room = std::max(1, columns - 1);
    return line.size() > room ? line.left(room) : line;
}
} // namespace

QString formatDuration(milliseconds duration) {
    // A negative duration counts as zero, and milliseconds are truncated to whole seconds.
    const qint64 seconds = std::max<qint64>(0, duration.count()) / 1000;
    // Minutes are padded to two digits only when hours come before them: 125 s gives "2:05", and
    // 3725 s gives "1:02:05".
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(seconds / 60 % 60, seconds < 3600 ? 1 : 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600) return minutesAndSeconds;
    return QString::number(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

QString progressLine(const ExportProgress& progress, ProgressClock::time_point now, int columns) {
    QString line =
        QStringLiteral("[%1/%2] %3  ").arg(progress.place).arg(progress.count).arg(progress.name);
    // Only a positive total not yet passed gives a fraction and a percentage. A total of zero
    // would divide by zero, and done past the total shows the count alone.
    const bool knownTotal =
        progress.total && *progress.total > 0 && progress.done <= *progress.total;
    switch (progress.stage) {
    case exports::RunStage::Query:
        line += QStringLiteral("querying");
        if (progress.total)
            line += QLatin1Char(' ') + grouped(*progress.total) + QLatin1Char(' ') + progress.unit;
        break;
    case exports::RunStage::Persons:
        line += QStringLiteral("reading persons");
        break;
    case exports::RunStage::Rows:
        if (!progress.countedUnit.isEmpty())
            line += grouped(progress.counted) + QLatin1Char(' ') + progress.countedUnit +
                    QStringLiteral("  ");
        line += grouped(progress.done);
        if (knownTotal) line += QLatin1Char('/') + grouped(*progress.total);
        line += QLatin1Char(' ') + progress.unit;
        // Integer division truncates the percentage: 1234 of 5000 gives 24%.
        if (knownTotal) line += QStringLiteral("  %1%").arg(progress.done * 100 / *progress.total);
        break;
    }
    const QString elapsed =
        formatDuration(std::chrono::duration_cast<milliseconds>(now - progress.started)) +
        QStringLiteral(" elapsed");
    if (!progress.left) return fitted(line + QStringLiteral("  ") + elapsed, columns);
    // Whole seconds, rounded up: "0:00 left" while the export still runs would be wrong.
    const QString left =
        formatDuration(*progress.left + milliseconds(999)) + QStringLiteral(" left");
    const QString whole = line + QStringLiteral("  ") + elapsed + QStringLiteral(", ") + left;
    // On a narrow terminal the time left matters more than the time gone.
    if (whole.size() < columns) return whole;
    return fitted(line + QStringLiteral("  ") + left, columns);
}

QStringList progressLines(std::vector<ExportProgress> running, ProgressClock::time_point now,
                          int columns, int mostLines) {
    // The vector is taken by value, so this sort leaves the caller's copy untouched.
    std::sort(running.begin(), running.end(),
              [](const ExportProgress& a, const ExportProgress& b) { return a.place < b.place; });
    QStringList lines;
    const std::size_t room = static_cast<std::size_t>(std::max(1, mostLines));
    // When not every export fits, one line is given up for the summary: 10 running with mostLines
    // 8 gives 7 lines and "and 3 more running (8, 9, 10 of 17)".
    const std::size_t shown = running.size() <= room ? running.size() : room - 1;
    for (std::size_t i = 0; i < shown; ++i)
        lines << progressLine(running[i], now, columns);
    if (shown < running.size()) {
        QStringList places;
        for (std::size_t i = shown; i < running.size(); ++i)
            places << QString::number(running[i].place);
        lines << fitted(QStringLiteral("and %1 more running (%2 of %3)")
                            .arg(running.size() - shown)
                            .arg(places.join(QLatin1String(", ")))
                            .arg(running.front().count),
                        columns);
    }
    return lines;
}

} // namespace kinloom::cli
