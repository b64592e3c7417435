#pragma once

#include <cstdio>

namespace kinloom::cli {

// What the program can tell about a standard stream that may be a terminal.

// True when the stream is a terminal (a console on Windows) that a person is watching.
bool isTerminal(std::FILE* stream);

#ifdef _WIN32
// The system's handle behind the stream (INVALID_HANDLE_VALUE when it has none).
void* systemHandleOf(std::FILE* stream);
#endif

// True when the stream is a pipe (or a socket): what is written to it reaches another program,
// which may show it anywhere, on the same terminal too.
bool isPipe(std::FILE* stream);

// Makes the terminal behind the stream act on the escape sequences that move the cursor and erase
// lines. True when it does (every POSIX terminal; a Windows console from Windows 10 on).
bool enableCursorControl(std::FILE* stream);

struct TerminalSize {
    int columns = 80;
    int rows = 24;
};
// The size of the terminal behind the stream; 80 by 24 when it cannot be told.
TerminalSize terminalSize(std::FILE* stream);

} // namespace kinloom::cli
