#pragma once

#include <QByteArray>
#include <QString>

namespace kinloom::exports {

// Entries of the output folder looked at as they stand, never through a link: what the program
// reads back of its own work there may have been put there by someone else.

// A folder itself, not a link (nor, on Windows, a junction) to one.
bool isRealFolder(const QString& path);

// A regular file read whole, opened without following a link and without waiting (a FIFO at the
// name would block its opener for good), and read only up to a bound (a link to /dev/zero or a
// huge sparse file would fill the memory).
struct PlainFile {
    enum class Status { Read, NotAFile, TooLarge, Failed };
    Status status = Status::Failed;
    QByteArray bytes;
    QString error; // why it could not be read (Failed)
};
PlainFile readPlainFile(const QString& path, qint64 limit);

} // namespace kinloom::exports
