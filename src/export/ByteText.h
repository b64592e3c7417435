#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kinloom::exports {

// Bridges between the stored bytes of a value and the text functions, which work on characters.
// Stored bytes that are not valid UTF-8 reach a text function as U+FFFD.
inline QString toText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline void assignText(std::string& field, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    field.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

inline bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// NoQuote of a stored value. ASCII values, the usual case, skip the round trip through QString.
void assignWithoutQuotes(std::string& field, std::string_view stored);
// NoQuote of a stored value, as a view: the stored bytes themselves when they are ASCII without
// quotes (nothing to remove), otherwise the cleaned text kept in scratch.
std::string_view withoutQuotes(std::string_view stored, std::string& scratch);

// Equality ignoring letter case (Unicode case folding); ASCII values compare byte by byte.
bool equalIgnoringCase(std::string_view a, std::string_view b);

} // namespace kinloom::exports
