#include "cli/TimeLeft.h"

#include <cmath>

namespace kinloom::cli {

using std::chrono::milliseconds;

std::optional<milliseconds> TimeLeft::update(Clock::time_point now, qint64 done,
                                             std::optional<qint64> total) {
    samples_.push_back({now, done});
    // One sample at least LongWindow old is all the long pace needs of the older ones.
    while (samples_.size() > 2 && now - samples_[1].at >= LongWindow)
        samples_.pop_front();
    if (!total || *total <= 0 || done > *total) return std::nullopt;
    if (now - samples_.front().at < MinRunning ||
        static_cast<double>(done) < MinShare * static_cast<double>(*total))
        return std::nullopt;
    const double recent = paceOver(ShortWindow);
    const double longer = paceOver(LongWindow);
    if (recent <= 0 || longer <= 0 || std::abs(recent - longer) > Tolerance * longer)
        return std::nullopt;
    // In floating point: rows times milliseconds overflows 64 bits on a long run of a big table.
    const double left = static_cast<double>(*total - done) / recent;
    return milliseconds(static_cast<qint64>(std::llround(left)));
}

double TimeLeft::paceOver(milliseconds window) const {
    const Sample& last = samples_.back();
    const Sample* from = &samples_.front();
    for (const Sample& sample : samples_) {
        if (last.at - sample.at < window) break;
        from = &sample;
    }
    const auto span = std::chrono::duration_cast<milliseconds>(last.at - from->at).count();
    if (span <= 0) return 0;
    return static_cast<double>(last.done - from->done) / static_cast<double>(span);
}

} // namespace kinloom::cli
