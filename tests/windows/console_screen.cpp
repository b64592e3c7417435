// Test helper: runs a program on a console of its own, as a user runs it in a Command Prompt, and
// prints what the console's screen then shows.
//
//   kinloom-console-screen PROGRAM [ARGUMENT ...]
//
// The program's standard output and standard error are the console. Once it has ended, the
// helper prints on its own standard output each row of the screen up to the cursor's, without
// the blanks at its end, as UTF-8 lines ended by "\n". The screen is wide enough that no line of
// the tests wraps. Exits with the program's exit status, or 201 when the console or the program
// could not be started.
//
// The console has no window (CREATE_NO_WINDOW), so that it needs no display: under Wine a console
// with a window needs an X server, and without one the program is given a console that answers
// no console call. The helper starts itself again on that console ("--on-console") to run the
// program there and read the screen back, and hands the text over through a copy of its own
// standard output.
#include "QuotedArguments.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

using kinloom::testing::commandLine;
using kinloom::testing::quoted;

constexpr int kNotStarted = 201;
constexpr SHORT kScreenColumns = 400;
constexpr SHORT kScreenRows = 300;

// Starts a program and waits for its end; its exit status, or kNotStarted.
int runToEnd(const wchar_t* program, std::wstring line, DWORD flags, STARTUPINFOW& startup) {
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                          &startup, &started)) {
        std::fprintf(stderr, "cannot start a program: error %lu\n", ::GetLastError());
        return kNotStarted;
    }
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = kNotStarted;
    ::GetExitCodeProcess(started.hProcess, &status);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(status);
}

std::string utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

// The screen's rows up to the cursor's, each without its trailing blanks.
std::string screenText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return {};
    std::string text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                      COORD{0, row}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += utf8(line) + '\n';
    }
    return text;
}

// On the console: runs the program with the console as its standard streams, then writes the
// screen's text to the given handle.
int onConsole(HANDLE result, wchar_t** program, int count) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, 0, nullptr);
    const HANDLE keys =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (screen == INVALID_HANDLE_VALUE || !::GetConsoleMode(screen, &mode)) {
        std::fprintf(stderr, "no console: error %lu\n", ::GetLastError());
        return kNotStarted;
    }
    ::SetConsoleScreenBufferSize(screen, COORD{kScreenColumns, kScreenRows});

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keys;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    const int status = runToEnd(program[0], commandLine(program, count), 0, startup);
    const std::string text = screenText(screen);
    DWORD written = 0;
    ::WriteFile(result, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return status;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 4 && std::wcscmp(argv[1], L"--on-console") == 0) {
        const auto result =
            reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(argv[2], nullptr, 10)));
        return onConsole(result, argv + 3, argc - 3);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: kinloom-console-screen PROGRAM [ARGUMENT ...]\n");
        return kNotStarted;
    }
    // The copy of standard output that the helper on the console writes the screen's text to.
    HANDLE result = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_OUTPUT_HANDLE),
                           ::GetCurrentProcess(), &result, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        std::fprintf(stderr, "cannot pass on standard output: error %lu\n", ::GetLastError());
        return kNotStarted;
    }
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring line =
        quoted(self) + L" --on-console " +
        std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(result))) +
        L" " + commandLine(argv + 1, argc - 1);
    // A process started with a new console and no standard handles of its own gets the console's.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return runToEnd(self, line, CREATE_NO_WINDOW, startup);
}
