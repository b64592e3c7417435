// Runs the text cleaners over arbitrary input and checks what each promises about its result.
// The input is read twice: as UTF-8 (invalid bytes become U+FFFD) and as raw UTF-16 units, which
// also reaches lone surrogates and every other unit that UTF-8 decoding never produces.
#include "FuzzCheck.h"
#include "export/StringFunctions.h"
#include "export/TextUtilities.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace kinloom;

QString withoutAny(QString text, QStringView characters) {
    for (const QChar c : characters)
        text.remove(c);
    return text;
}

bool hasDoubleBlank(const QString& text) {
    return text.contains(QStringLiteral("  "));
}

bool trimmedAtBothEnds(const QString& text) {
    return text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace());
}

// One code point of a text (two units for a surrogate pair, one for anything else).
QStringView characterAt(QStringView text, qsizetype index) {
    if (text[index].isHighSurrogate() && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate())
        return text.mid(index, 2);
    return text.mid(index, 1);
}

char32_t codeOf(QStringView character) {
    return character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                 : character[0].unicode();
}

bool keptOnItsOwn(char32_t code) {
    return (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z') ||
           (code >= U'a' && code <= U'z') || code >= 192 || code == U' ';
}

bool isListed(QStringView character, QStringView extras) {
    for (qsizetype index = 0; index < extras.size();) {
        const QStringView extra = characterAt(extras, index);
        if (character.compare(extra, Qt::CaseInsensitive) == 0) return true;
        index += extra.size();
    }
    return false;
}

void checkNoEOL(const QString& text) {
    const QString result = StringFunctions::NoEOL(text);
    FUZZ_CHECK(!result.contains(QChar(u'\r')) && !result.contains(QChar(u'\n')));
    // Line breaks turn into ";" or vanish; nothing else changes.
    FUZZ_CHECK(withoutAny(result, u";") == withoutAny(text, u"\r\n;"));
}

void checkNoQuote(const QString& text) {
    const QString result = StringFunctions::NoQuote(text);
    FUZZ_CHECK(!result.contains(QChar(u'"')) && !result.contains(QChar(u'\'')));
    FUZZ_CHECK(result == withoutAny(text, u"\"'"));
}

void checkRemoveDoubleSpaces(const QString& text) {
    const QString result = Utilities::RemoveDoubleSpaces(text);
    FUZZ_CHECK(!hasDoubleBlank(result));
    FUZZ_CHECK(trimmedAtBothEnds(result));
    FUZZ_CHECK(Utilities::RemoveDoubleSpaces(result) == result);
    // Only blanks go, apart from the white space trimmed at the ends.
    FUZZ_CHECK(withoutAny(result, u" ") == withoutAny(text.trimmed(), u" "));
}

void checkToAlphanumeric(const QString& text, const QString& extras) {
    const QString result = StringFunctions::toAlphanumeric(text, extras);
    FUZZ_CHECK(!hasDoubleBlank(result));
    FUZZ_CHECK(trimmedAtBothEnds(result));
    for (qsizetype index = 0; index < result.size();) {
        const QStringView character = characterAt(result, index);
        FUZZ_CHECK(keptOnItsOwn(codeOf(character)) || isListed(character, extras));
        index += character.size();
    }
}

void checkContains(const QString& text, const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(!Utilities::Contains(QString(), text));
    FUZZ_CHECK(Utilities::Contains(text, QString()) == !text.isEmpty());
    FUZZ_CHECK(Utilities::Contains(text, text) == !text.isEmpty());
    if (text.isEmpty() || size < 2) return;
    // A piece cut out of the text where the input's first two bytes say, never between the two
    // halves of a surrogate pair: a half alone is another character than the pair.
    const auto splitsPair = [&text](qsizetype at) {
        return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
               text[at].isLowSurrogate();
    };
    qsizetype from = data[0] % text.size();
    qsizetype to = from + data[1] % (text.size() - from + 1);
    if (splitsPair(from)) --from;
    if (splitsPair(to)) ++to;
    FUZZ_CHECK(Utilities::Contains(text, text.mid(from, to - from)));
}

void checkDoubleQuote(const QString& text) {
    const QString result = Utilities::DoubleQuote(text);
    FUZZ_CHECK(result.size() == text.size() + 2);
    FUZZ_CHECK(result.front() == QChar(u'"') && result.back() == QChar(u'"'));
    FUZZ_CHECK(QStringView(result).mid(1, text.size()) == text);
}

void checkAll(const QString& text, const std::uint8_t* data, std::size_t size) {
    checkNoEOL(text);
    checkNoQuote(text);
    checkRemoveDoubleSpaces(text);
    // The extra characters the exports pass, then ones the input chooses: its last characters.
    checkToAlphanumeric(text, QStringLiteral("."));
    checkToAlphanumeric(text, QStringLiteral(","));
    checkToAlphanumeric(text, text.right(3));
    checkContains(text, data, size);
    checkDoubleQuote(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkAll(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
             data, size);

    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    checkAll(units, data, size);
    return 0;
}
