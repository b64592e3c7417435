/*
 * Answers, per platform, what a standard stream is attached to: a terminal or console, a pipe or
 * socket, its window size, and whether it acts on cursor escape sequences. On Windows each
 * question goes from the C stream to its descriptor and then to the system handle; elsewhere it
 * goes to the descriptor and isatty, fstat or ioctl. A stream without a descriptor answers false,
 * and the size falls back to 80 by 24.
 */
#include "cli/Terminal.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kinloom::cli {

#ifdef Q_OS_WIN
void* systemHandleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    // A stream without a descriptor yields the invalid handle, which GetConsoleMode and
    // GetFileType then fail on.
    if (fd < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

namespace {
HANDLE consoleOf(std::FILE* stream) {
    return static_cast<HANDLE>(systemHandleOf(stream));
}
} // namespace
#endif

bool isTerminal(std::FILE* stream) {
#ifdef Q_OS_WIN
    // _isatty is also true for other character devices (NUL): a console answers GetConsoleMode.
    const int fd = _fileno(stream);
    if (fd < 0 || !_isatty(fd)) return false;
    DWORD mode = 0;
    return GetConsoleMode(consoleOf(stream), &mode) != 0;
#else
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
#endif
}

bool isPipe(std::FILE* stream) {
#ifdef Q_OS_WIN
    const HANDLE handle = consoleOf(stream);
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
#else
    const int fd = fileno(stream);
    struct stat status {};
    // A socket counts too, since what is written to it also reaches another program.
    return fd >= 0 && fstat(fd, &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
#endif
}

bool enableCursorControl(std::FILE* stream) {
#ifdef Q_OS_WIN
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
    const HANDLE console = consoleOf(stream);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) return false;
    // Already on: nothing to change, so no SetConsoleMode call is made that could fail.
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
    // A POSIX terminal acts on the escape sequences as it is, so being a terminal is enough.
    return isTerminal(stream);
#endif
}

TerminalSize terminalSize(std::FILE* stream) {
    TerminalSize size;
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(consoleOf(stream), &info)) {
        // Measures the visible window, not the whole buffer. The corners are inclusive, so Left 0
        // and Right 119 give 120 columns.
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (columns > 0) size.columns = columns;
        if (rows > 0) size.rows = rows;
    }
#elif defined(TIOCGWINSZ)
    winsize window{};
    const int fd = fileno(stream);
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &window) == 0) {
        // A zero from the terminal, as an unsized pseudo-terminal reports, keeps the default of 80
        // or 24.
        if (window.ws_col > 0) size.columns = window.ws_col;
        if (window.ws_row > 0) size.rows = window.ws_row;
    }
#else
    (void)stream;
#endif
    return size;
}

} // namespace kinloom::cli
