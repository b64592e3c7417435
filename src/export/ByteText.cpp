/*
 * Removes quotes from stored UTF-8 values and compares them ignoring case, looping over bytes for
 * ASCII input and using the QString text functions otherwise.
 */
#include "export/ByteText.h"

#include "export/ByteScan.h"
#include "export/StringFunctions.h"

namespace kinloom::exports {

void assignWithoutQuotes(std::string& field, std::string_view stored) {
    // Non-ASCII bytes go to NoQuote as text; ASCII only loses its double and single quotes.
    if (!isAscii(stored)) {
        assignText(field, StringFunctions::NoQuote(toText(stored)));
        return;
    }
    field.clear();
    for (const char c : stored)
        if (c != '"' && c != '\'') field.push_back(c);
}

std::string_view withoutQuotes(std::string_view stored, std::string& scratch) {
    using bytescan::hasByte;
    const bool plain = !bytescan::any(
        stored,
        [](std::uint64_t word) {
            // Any high-bit or quote byte in the word means cleaning is needed.
            return ((word & bytescan::Highs) | hasByte(word, '"') | hasByte(word, '\'')) != 0;
        },
        [](unsigned char c) { return c >= 0x80 || c == '"' || c == '\''; });
    if (plain) return stored;
    assignWithoutQuotes(scratch, stored);
    return scratch;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        return true;
    }
    // Either side non-ASCII: Qt's case-insensitive compare decides, so lengths in bytes may
    // differ.
    return toText(a).compare(toText(b), Qt::CaseInsensitive) == 0;
}

} // namespace kinloom::exports
