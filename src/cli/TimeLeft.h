#pragma once

#include <QtGlobal>
#include <chrono>
#include <deque>
#include <optional>

namespace kinloom::cli {

// The time an export still needs, from the pace of its latest rows, told only once it can be
// trusted:
// - the rows have been read for a while (MinRunning) and a little of the total is done
//   (MinShare): the first moments say little, while caches fill and the first rows are found;
// - the pace of the last ShortWindow agrees with the pace over the last LongWindow (within
//   Tolerance): a stall, a burst or a change of pace hides the estimate until the pace settles
//   again, instead of showing hours one moment and seconds the next;
// - the total still holds: rows past the total show that it was an estimate (rows were added
//   since it was counted), and no time is told from it any more.
// The estimate itself is the rows left at the pace of the last ShortWindow.
class TimeLeft {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds MinRunning{3000};
    static constexpr double MinShare = 0.01;
    static constexpr std::chrono::milliseconds ShortWindow{2000};
    static constexpr std::chrono::milliseconds LongWindow{8000};
    static constexpr double Tolerance = 0.25; // the paces differ by at most this share

    // Told how far the rows are at `now` (at each redraw, a few times a second); answers the time
    // still needed, or nothing while it cannot be trusted.
    std::optional<std::chrono::milliseconds> update(Clock::time_point now, qint64 done,
                                                    std::optional<qint64> total);
    // The rows start again from here (the run went back to reading its rows after another
    // stage): the pace before says nothing about the pace after.
    void restart() { samples_.clear(); }

private:
    struct Sample {
        Clock::time_point at;
        qint64 done;
    };
    // Rows per millisecond since the latest sample at least `window` old (the first one when
    // none is).
    double paceOver(std::chrono::milliseconds window) const;

    std::deque<Sample> samples_;
};

} // namespace kinloom::cli
