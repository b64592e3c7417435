#include "export/StringFunctions.h"

#include "core/StatusLog.h"
#include "export/TextUtilities.h"

#include <QStringView>
#include <algorithm>
#include <vector>

namespace kinloom::StringFunctions {

namespace {

constexpr QChar Blank = u' ';

// One character of a text: a code point, which is two UTF-16 units when it lies beyond U+FFFF.
// A surrogate without its partner (only in text that was not valid to begin with) counts as one
// character of its own.
struct Character {
    QStringView units;
    char32_t code;
};

Character characterAt(QStringView text, qsizetype index) {
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        return {text.mid(index, 2), QChar::surrogateToUcs4(first, text[index + 1])};
    }
    return {text.mid(index, 1), first.unicode()};
}

std::vector<QStringView> charactersOf(QStringView text) {
    std::vector<QStringView> characters;
    for (qsizetype index = 0; index < text.size();) {
        const Character character = characterAt(text, index);
        characters.push_back(character.units);
        index += character.units.size();
    }
    return characters;
}

} // namespace

QString NoEOL(const QString& text) {
    QString result = text;
    result.replace(nativeEol(), QStringLiteral(";"));
    result.remove(QChar(u'\r'));
    result.replace(QChar(u'\n'), QChar(u';'));
    return result;
}

QString NoQuote(const QString& text) {
    QString result = text;
    result.remove(QChar(u'"'));
    result.remove(QChar(u'\''));
    return result;
}

QString toAlphanumeric(const QString& source, const QString& extraCharacters) {
    // Each extra character is compared as a whole code point, so a character beyond U+FFFF never
    // matches half of another one.
    const std::vector<QStringView> extras = charactersOf(extraCharacters);
    const auto isExtra = [&extras](QStringView character) {
        return std::any_of(extras.begin(), extras.end(), [character](QStringView extra) {
            return character.compare(extra, Qt::CaseInsensitive) == 0;
        });
    };

    QString result;
    result.reserve(source.size());
    for (qsizetype index = 0; index < source.size();) {
        const Character character = characterAt(source, index);
        index += character.units.size();
        const char32_t code = character.code;

        // Every test that holds keeps the character once more: a letter that is also listed
        // among the extra characters is kept twice.
        if (code >= U'0' && code <= U'9') result.append(character.units);
        if (code >= 65 && code <= 90) result.append(character.units);
        if (code >= 97 && code <= 122) result.append(character.units);
        if (code >= 192 && code <= 255) result.append(character.units);
        if (code > 255) result.append(character.units);
        if (!extras.empty() && isExtra(character.units)) result.append(character.units);
        if (code == Blank.unicode()) result.append(character.units);
    }
    return Utilities::RemoveDoubleSpaces(result.trimmed());
}

} // namespace kinloom::StringFunctions
