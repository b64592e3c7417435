/*
 * Reads person rows as raw UTF-8 bytes and cleans them for the Trees export. Each text helper
 * takes a fast path when the bytes are pure ASCII and falls back to QString only otherwise. The
 * number helpers reproduce SQLite's reading of an integer from text, so values match what a query
 * would return. Ancestor then writes its fields in the fixed order of its header.
 */
#include "export/Ancestor.h"

#include "db/RowSet.h"
#include "db/Statement.h"
#include "export/ByteText.h"

#include <limits>

namespace kinloom::exports {

namespace {

constexpr std::string_view kPrivateMark = "<private>";
constexpr std::string_view kEscapedPrivateMark = "&lt;private&gt;";

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The white space SQLite skips before a number, and the ASCII part of QChar::isSpace.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::size_t at, std::string_view lower) {
    // The remaining-length test subtracts unsigned values, so at must not pass the end. The lower
    // argument must already be lower-case, since only the text side is folded.
    if (text.size() - at < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (asciiLower(text[at + i]) != lower[i]) return false;
    return true;
}

// Every occurrence, found left to right without overlap, as QString::remove finds them.
std::string withoutAscii(std::string_view text, std::string_view lowerMark) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // With mark "<private>", "Ann<PRIVATE> Lee" becomes "Ann Lee". After a match the scan
        // resumes past it, so matches never overlap.
        if (startsWithIgnoringAsciiCase(text, i, lowerMark))
            i += lowerMark.size();
        else
            result.push_back(text[i++]);
    }
    return result;
}

} // namespace

PersonColumns::PersonColumns(const Statement& statement) {
    const ColumnIndex columns(statement);
    given = columns("given");
    surname = columns("surname");
    birthdate = columns("birthdate");
    deathdate = columns("deathdate");
    birthplace = columns("birthplace");
    deathplace = columns("deathplace");
    fatherId = columns("fatherId");
    motherId = columns("motherId");
}

void assignGivenName(std::string& field, std::string_view stored) {
    // Both marks need a '<' or a '&'; most names have neither and are taken as they stand.
    if (stored.find_first_of("<&") == std::string_view::npos) {
        field.assign(stored);
        return;
    }
    if (isAscii(stored)) {
        // The plain mark is removed first, then the escaped one: "&lt;Private&gt;Jo" becomes "Jo".
        field = withoutAscii(withoutAscii(stored, kPrivateMark), kEscapedPrivateMark);
        return;
    }
    QString text = toText(stored);
    const QString mark = QStringLiteral("<Private>");
    const QString escapedMark = QStringLiteral("&lt;Private&gt;");
    if (!text.contains(mark, Qt::CaseInsensitive) &&
        !text.contains(escapedMark, Qt::CaseInsensitive)) {
        field.assign(stored); // bytes that are not valid UTF-8 pass through untouched
        return;
    }
    text.remove(mark, Qt::CaseInsensitive);
    text.remove(escapedMark, Qt::CaseInsensitive);
    assignText(field, text);
}

bool isBlank(std::string_view text) {
    if (isAscii(text)) {
        for (const char c : text)
            if (!isAsciiSpace(c)) return false;
        return true;
    }
    // Outside ASCII, QString's trimming decides what counts as white space.
    return toText(text).trimmed().isEmpty();
}

bool isPrivateName(std::string_view name) {
    return equalIgnoringCase(name, "Private");
}

std::int64_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Accumulated as a negative number, whose range holds the smallest 64-bit integer.
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool clamped = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Stops before value * 10 - digit would fall below the smallest value. The division
        // truncates toward zero, which here rounds up, so the test is exact.
        if (value < (smallest + digit) / 10) {
            clamped = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative) return clamped ? smallest : value;
    // "9223372036854775808" fills value with exactly the smallest number, which has no positive
    // counterpart, so like any longer run of digits it gives the largest. With a leading '-' it is
    // returned as it stands.
    if (clamped || value == smallest) return std::numeric_limits<std::int64_t>::max();
    return -value;
}

std::int64_t yearOf(std::string_view date) {
    const std::size_t blank = date.rfind(' ');
    // "12 MAR 1901" reads "1901" and gives 1901. A date with no blank is read whole, so "1901"
    // also gives 1901.
    return leadingInteger(blank == std::string_view::npos ? date : date.substr(blank + 1));
}

void Ancestor::toCSV(CsvWriter& out) const {
    // The nine fields go out in the order of toHeader's nine names; keep the two in step.
    out.text(RelativeKey);
    out.number(Seq);
    out.text(Name);
    out.text(GivenName);
    out.text(Surname);
    out.number(BirthYear);
    out.quoted(BirthPlace);
    out.number(DeathYear);
    out.quoted(DeathPlace);
}

QString Ancestor::toHeader() const {
    return QStringLiteral(
        "RelativeKey,Seq,Name,GivenName,Surname,Birth Year,Birth Place,Death Year,Death Place");
}

} // namespace kinloom::exports
