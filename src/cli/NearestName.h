#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kinloom::cli {

// The edit distance between two texts ignoring letter case: the fewest characters inserted,
// removed or replaced, or neighbours swapped, that turn one into the other.
int editDistance(const QString& a, const QString& b);

// The name among `names` nearest to a mistyped one, for a "did you mean" hint: only a name near
// enough to be what was meant, and only one (two names equally near suggest neither).
std::optional<QString> nearestName(const QString& typed, const QStringList& names);
// Every name near enough to be what was meant at the smallest distance found, in their order.
QStringList nearestNames(const QString& typed, const QStringList& names);

} // namespace kinloom::cli
