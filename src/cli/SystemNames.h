#pragma once

#include <QByteArray>
#include <QString>

namespace kinloom::cli {

// Names reach the program as bytes (its arguments, the current folder's path). Qt reads them as
// UTF-8 and puts U+FFFD in place of bytes that are not; a file name made from such a text again
// is the name of another item. These tell such names apart, so that they are refused rather than
// used for something else.

// True when the text Qt reads from the bytes gives the same bytes back as a file name.
bool readsBack(const QByteArray& bytes);

// The bytes for a message: valid UTF-8 as its characters, any other byte (and a control
// character) as \xHH.
QString shownBytes(const QByteArray& bytes);

// The current folder's path as the system gives it; empty where the system names files in
// UTF-16 (Windows), whose names Qt reads as they are, or where it cannot be had.
QByteArray currentFolderBytes();

} // namespace kinloom::cli
