#include "export/Treatments.h"

#include "export/ByteText.h"
#include "export/StringFunctions.h"

namespace kinloom::exports::treatments {

namespace {

constexpr QChar Blank = u' ';

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The units of the character (code point) that starts at index: two for a surrogate pair.
qsizetype characterLength(const QString& text, qsizetype index) {
    return text[index].isHighSurrogate() && index + 1 < text.size() &&
                   text[index + 1].isLowSurrogate()
               ? 2
               : 1;
}

// ASCII toAlphanumeric: keeps letters, digits, blanks and the one extra character; trims the
// blanks at both ends and merges runs of them. In ASCII the blank is the only white space that
// survives the filter, so this is all the trimming and merging there is to do. Each kept
// character passes through map, which may change it but not drop it.
template <typename Map>
void keepAlphanumeric(std::string& field, std::string_view stored, char extra, Map map) {
    field.clear();
    bool blankPending = false;
    bool wordStart = true;
    for (const char c : stored) {
        if (c == ' ') {
            if (!field.empty()) blankPending = true;
            continue;
        }
        if (!isAsciiLetterOrDigit(c) && c != extra) continue;
        if (blankPending) {
            field.push_back(' ');
            blankPending = false;
            wordStart = true;
        }
        field.push_back(map(c, wordStart));
        wordStart = false;
    }
}

} // namespace

// --- on characters

namespace onText {

QString titleCase(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        if (text[index] == Blank) {
            result.append(Blank);
            ++index;
            continue;
        }
        qsizetype end = text.indexOf(Blank, index);
        if (end < 0) end = text.size();
        const qsizetype first = characterLength(text, index);
        result.append(text.mid(index, first).toUpper());
        result.append(text.mid(index + first, end - index - first).toLower());
        index = end;
    }
    return result;
}

QString name(const QString& text) {
    return titleCase(
        StringFunctions::toAlphanumeric(StringFunctions::NoQuote(text), QStringLiteral(".")));
}

QString initial(const QString& text) {
    const QString upper = text.toUpper();
    if (upper.isEmpty()) return upper;
    return upper.left(characterLength(upper, 0));
}

QString list(const QString& text) {
    QString result = StringFunctions::toAlphanumeric(text, QStringLiteral(","));
    result.remove(Blank);
    result.replace(QChar(u','), QChar(u';'));
    return StringFunctions::NoEOL(result);
}

QString note23andMe(const QString& text) {
    return StringFunctions::NoEOL(StringFunctions::toAlphanumeric(text, QStringLiteral(",")));
}

QString noteOther(const QString& text) {
    return StringFunctions::NoEOL(text);
}

} // namespace onText

// --- on stored bytes

void raw(std::string& field, std::string_view stored) {
    field.assign(stored);
}

void quoteFree(std::string& field, std::string_view stored) {
    assignWithoutQuotes(field, stored);
}

void name(std::string& field, std::string_view stored) {
    if (!isAscii(stored)) {
        assignText(field, onText::name(toText(stored)));
        return;
    }
    // The quotes NoQuote removes are dropped by the filter anyway.
    keepAlphanumeric(field, stored, '.', [](char c, bool wordStart) {
        return wordStart ? asciiUpper(c) : asciiLower(c);
    });
}

void initial(std::string& field, std::string_view stored) {
    if (stored.empty() || static_cast<unsigned char>(stored.front()) < 0x80) {
        // Upper case maps each character on its own, so the first character decides alone.
        // One character appended, not assign(substr): GCC 12 warns (-Wrestrict) on the latter.
        field.clear();
        if (!stored.empty()) field.push_back(asciiUpper(stored.front()));
        return;
    }
    assignText(field, onText::initial(toText(stored)));
}

void list(std::string& field, std::string_view stored) {
    if (!isAscii(stored)) {
        assignText(field, onText::list(toText(stored)));
        return;
    }
    // Every blank goes, so there is nothing to trim or merge; line breaks are dropped by the
    // filter before NoEOL could see them.
    field.clear();
    for (const char c : stored) {
        if (isAsciiLetterOrDigit(c))
            field.push_back(c);
        else if (c == ',')
            field.push_back(';');
    }
}

void note23andMe(std::string& field, std::string_view stored) {
    if (!isAscii(stored)) {
        assignText(field, onText::note23andMe(toText(stored)));
        return;
    }
    keepAlphanumeric(field, stored, ',', [](char c, bool) { return c; });
}

void noteOther(std::string& field, std::string_view stored) {
    if (!isAscii(stored)) {
        assignText(field, onText::noteOther(toText(stored)));
        return;
    }
    // With either native end of line, CR LF and a lone LF become ";" and a lone CR goes.
    field.clear();
    for (const char c : stored) {
        if (c == '\n')
            field.push_back(';');
        else if (c != '\r')
            field.push_back(c);
    }
}

} // namespace kinloom::exports::treatments
