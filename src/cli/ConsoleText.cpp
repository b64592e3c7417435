#include "cli/ConsoleText.h"

#include "cli/Terminal.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kinloom::cli {

#ifdef Q_OS_WIN
namespace {
// The console behind the stream, or nothing when the stream goes to a file, a pipe or the NUL
// device.
HANDLE consoleBehind(std::FILE* stream) {
    return isTerminal(stream) ? static_cast<HANDLE>(systemHandleOf(stream)) : nullptr;
}

bool writeToConsole(HANDLE console, const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); // as the C library's text mode
    // In pieces: older consoles refuse one write of many kilobytes. A piece never ends between
    // the two halves of a character beyond the Basic Multilingual Plane.
    constexpr qsizetype Piece = 8192;
    const wchar_t* at = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        qsizetype length = std::min(left, Piece);
        if (length < left && QChar::isHighSurrogate(at[length - 1])) --length;
        DWORD written = 0;
        if (!WriteConsoleW(console, at, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}
} // namespace
#endif

bool writeUtf8(std::FILE* stream, const QByteArray& utf8) {
    if (utf8.isEmpty()) return true;
#ifdef Q_OS_WIN
    if (const HANDLE console = consoleBehind(stream)) {
        std::fflush(stream); // whatever the stream still holds comes first
        return writeToConsole(console, utf8);
    }
#endif
    const bool written = std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()),
                                     stream) == static_cast<std::size_t>(utf8.size());
    return std::fflush(stream) == 0 && written;
}

} // namespace kinloom::cli
