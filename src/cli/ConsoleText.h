#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace kinloom::cli {

// The bytes to hand to a text stream of the C library for a text that ends its lines with the
// platform's own end of line. Windows' C library turns each "\n" written to a text stream into
// "\r\n" itself, so there the "\r\n" pairs go over as "\n"; elsewhere the text is written as it
// is.
inline QByteArray consoleBytes(const QString& text) {
#ifdef Q_OS_WIN
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines.toUtf8();
#else
    return text.toUtf8();
#endif
}

// Writes UTF-8 text to a standard stream and flushes it. A file or a pipe gets the bytes as they
// are (on Windows with the C library's "\r\n" for each "\n"). A Windows console reads bytes in its
// own code page, which is seldom UTF-8, and would garble every letter beyond ASCII: it is given
// the text as UTF-16 characters instead, with the same line ends. False when not every byte
// reached the stream (errno, and on Windows the system's last error, say why).
bool writeUtf8(std::FILE* stream, const QByteArray& utf8);

} // namespace kinloom::cli
