#pragma once

#include <QString>

// Small text tools shared by the exports. Exports show messages with showMessage
// (core/UserInterface.h); its global form, Utilities::ShowMsg, lives with the application object.
namespace kinloom::Utilities {

// True when find occurs in text, ignoring letter case (Unicode case folding). An empty text
// contains nothing, not even the empty text; a non-empty text contains the empty text.
bool Contains(const QString& text, const QString& find);

// The text between two double quotes, unchanged: inner double quotes are not doubled.
QString DoubleQuote(const QString& text);

// Merges every run of blanks (U+0020) into one blank and trims white space at both ends. Tabs and
// other white space between words stay as they are.
QString RemoveDoubleSpaces(const QString& text);

} // namespace kinloom::Utilities
