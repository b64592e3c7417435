#pragma once

#include <QString>
#include <string>
#include <string_view>

// The ways a stored value is cleaned on its way into a Relatives field. Each treatment fills a
// record's text field (UTF-8 bytes) from the bytes the database holds; it reuses the field's
// storage, so a record filled row after row allocates only when a value outgrows the last one.
namespace kinloom::exports::treatments {

using Treatment = void (*)(std::string& field, std::string_view stored);

// The value as it stands, byte for byte.
void raw(std::string& field, std::string_view stored);
// NoQuote: without double quotes and apostrophes.
void quoteFree(std::string& field, std::string_view stored);
// A person's name: NoQuote, toAlphanumeric keeping ".", then title case.
void name(std::string& field, std::string_view stored);
// The first character of the upper-cased value ("female" gives "F"); empty stays empty.
void initial(std::string& field, std::string_view stored);
// A list of words: toAlphanumeric keeping ",", no blanks, "," becomes ";", NoEOL.
void list(std::string& field, std::string_view stored);
// A 23andMe note: toAlphanumeric keeping ",", NoEOL.
void note23andMe(std::string& field, std::string_view stored);
// An Ancestry note: NoEOL only.
void noteOther(std::string& field, std::string_view stored);

// The same treatments on characters. The byte versions above take a shortcut for ASCII values
// and come here for everything else, so both must agree on every ASCII value.
namespace onText {
QString name(const QString& text);
QString initial(const QString& text);
QString list(const QString& text);
QString note23andMe(const QString& text);
QString noteOther(const QString& text);
// A word starts at the start of the text or after a blank (U+0020); its first character is
// upper-cased (which may lengthen it: "ß" gives "SS") and the rest of the word lower-cased.
QString titleCase(const QString& text);
} // namespace onText

} // namespace kinloom::exports::treatments
