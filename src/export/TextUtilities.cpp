#include "export/TextUtilities.h"

namespace kinloom::Utilities {

bool Contains(const QString& text, const QString& find) {
    if (text.isEmpty()) return false;
    return text.contains(find, Qt::CaseInsensitive);
}

QString DoubleQuote(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString RemoveDoubleSpaces(const QString& text) {
    // One pass instead of replacing the first pair of blanks and searching again from the start:
    // the same result (no two blanks in a row, everything else untouched), in linear time. A blank
    // is a single UTF-16 unit that never occurs inside a surrogate pair, so units will do here.
    constexpr QChar Blank = u' ';
    QString merged;
    merged.reserve(text.size());
    bool previousWasBlank = false;
    for (const QChar unit : text) {
        const bool isBlank = unit == Blank;
        if (!(isBlank && previousWasBlank)) merged.append(unit);
        previousWasBlank = isBlank;
    }
    return merged.trimmed();
}

} // namespace kinloom::Utilities
