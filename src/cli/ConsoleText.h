#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace kinloom::cli
