#pragma once

#include <QString>

// The cleaners that the export families run over database values before they become CSV fields.
// The closing report of the status log is endOfExtract (core/StatusLog.h); its global form,
// StringFunctions::EndofExtract, lives with the application object.
namespace kinloom::StringFunctions {

// Puts every line of the text on one line: the native end of line and every LF become ";", every
// CR is removed. On Linux "a\r\nb" gives "a;b" and "a\rb" gives "ab".
QString NoEOL(const QString& text);

// Removes every double quote and every apostrophe; typographic quotation marks stay.
QString NoQuote(const QString& text);

// Keeps, character by character (code point by code point), the ASCII digits and letters, every
// character from U+00C0 up, the blank, and the characters listed in extraCharacters (compared
// ignoring letter case). A character that is both kept on its own and listed as extra is kept
// twice. The result is trimmed and its runs of blanks are merged.
QString toAlphanumeric(const QString& source, const QString& extraCharacters);

} // namespace kinloom::StringFunctions
