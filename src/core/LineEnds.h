#pragma once

#include <QString>

namespace kinloom {

// The end of line of the status log, the messages and what the command-line tool prints: the
// platform's own, "\n" here and "\r\n" on Windows.
const QString& nativeEol();

// The end of line of the files the program writes (the export files and the options file): a
// line feed on every platform, so that a file is byte for byte the same wherever it was written.
// Spreadsheet programs and the importing tools read such files on Windows too.
inline constexpr char kFileEol = '\n';

} // namespace kinloom
