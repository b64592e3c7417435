#include "cli/NearestName.h"

#include <algorithm>
#include <vector>

namespace kinloom::cli {

int editDistance(const QString& first, const QString& second) {
    const QString a = first.toCaseFolded();
    const QString b = second.toCaseFolded();
    const qsizetype n = b.size();
    // Three rows of the distance table: two back (for swapped neighbours), one back and this one.
    std::vector<int> before(n + 1), previous(n + 1), current(n + 1);
    for (qsizetype j = 0; j <= n; ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= n; ++j) {
            const int replaced = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replaced});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[n];
}

QStringList nearestNames(const QString& typed, const QStringList& names) {
    QStringList best;
    int bestDistance = 0;
    for (const QString& name : names) {
        const int distance = editDistance(typed, name);
        // A quarter of the name may be mistyped (at least one character): further away, the
        // hint would more likely mislead than help.
        if (distance > std::max<qsizetype>(1, name.size() / 4)) continue;
        if (best.isEmpty() || distance < bestDistance) {
            best = QStringList{name};
            bestDistance = distance;
        } else if (distance == bestDistance) {
            best << name;
        }
    }
    return best;
}

std::optional<QString> nearestName(const QString& typed, const QStringList& names) {
    const QStringList nearest = nearestNames(typed, names);
    if (nearest.size() != 1) return std::nullopt;
    return nearest.front();
}

} // namespace kinloom::cli
