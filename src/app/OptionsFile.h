#pragma once

#include <QString>

namespace kinloom {

class UserInterface;
class UserOptions;

// The options file: three lines, one per field of the record. Failures throw FileError.
// Reads the file into the record when it exists; a line that is missing keeps its field's value.
void readOptionsFile(const QString& path, UserOptions& options);
// Writes the record whole (a failed write keeps the previous file intact); a new file gets the
// created rights, and a complaint about them goes to ui.
void writeOptionsFile(const QString& path, const UserOptions& options, UserInterface& ui);
// Deletes the file when it exists.
void removeOptionsFile(const QString& path);

} // namespace kinloom
