// Test helper: starts a program on a console of this helper's own and sends it a console control
// event once an export's temporary file ("STEM*.csv.kinloom-tmp-XXXXXX") appears in a folder, that
// is while the export is writing, as a user pressing Ctrl-C or Ctrl-Break, closing the console
// window, logging off or shutting down would.
//
//   kinloom-console-event c|break|close|logoff|shutdown FOLDER STEM PROGRAM [ARGUMENT ...]
//
// c: Ctrl-C through the console to every process on it (this helper ignores it). The others are
// delivered as Windows delivers every control event to a process, on a new thread of the program
// at the system's control routine (kernelbase's CtrlRoutine) with the event as its argument; Wine's
// console routes Ctrl-C only, so GenerateConsoleCtrlEvent cannot send Ctrl-Break there, and it
// never sends the other three. After close, logoff and shutdown, once the program's handlers have
// returned, the program is ended at once, as Windows ends it then.
//
// For all but c it prints "handlers returned after N ms" on standard error once the program has
// ended. Exits with the program's exit status, or 200 when the file never appeared, 201 when
// the program could not be started or the event not sent.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "QuotedArguments.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

using kinloom::testing::commandLine;

// Owns one handle of the system.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A temporary file of the export: ".csv.kinloom-tmp-" with something after it. (A Windows
// pattern alone cannot say so: "*.csv.kinloom-tmp-*" matches a name ending in "-tmp-" too.)
bool temporaryFileIn(const std::wstring& folder, const std::wstring& stem) {
    WIN32_FIND_DATAW found;
    const HANDLE find =
        ::FindFirstFileW((folder + L"\\" + stem + L"*.csv.kinloom-tmp-*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    const std::wstring marker = L".csv.kinloom-tmp-";
    bool seen = false;
    do {
        const std::wstring name = found.cFileName;
        const std::size_t csv = name.rfind(marker);
        seen = csv != std::wstring::npos && csv + marker.size() < name.size();
    } while (!seen && ::FindNextFileW(find, &found));
    ::FindClose(find);
    return seen;
}

bool fileAppears(const std::wstring& folder, const std::wstring& stem, HANDLE process) {
    for (int tries = 0; tries < 60000; ++tries) {
        if (temporaryFileIn(folder, stem)) return true;
        if (::WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
    }
    return false;
}

BOOL WINAPI ignoreEvent(DWORD) {
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: kinloom-console-event c|break|close|logoff|shutdown FOLDER STEM "
                     "PROGRAM [ARGUMENT ...]\n");
        return 201;
    }
    const std::wstring event = argv[1];
    // The program writes where this helper was told to write (a test's pipes), whatever console
    // it is attached to.
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    // Control events travel through a console: the helper makes one of its own (a program
    // started without a terminal may hold a console that cannot route them).
    ::FreeConsole();
    if (!::AllocConsole()) {
        std::fprintf(stderr, "cannot make a console: error %lu\n", ::GetLastError());
        return 201;
    }
    ::SetConsoleCtrlHandler(ignoreEvent, TRUE);

    std::wstring line = commandLine(argv + 4, argc - 4);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::SetHandleInformation(err, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION started = {};
    // A program in a process group of its own would ignore Ctrl-C; and this helper may have been
    // started so (Wine then passes no control event at all to the program): it shares this group,
    // with the events handled again.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    if (!::CreateProcessW(argv[4], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        std::fprintf(stderr, "cannot start the program: error %lu\n", ::GetLastError());
        return 201;
    }
    const Handle process(started.hProcess);
    const Handle mainThread(started.hThread);

    if (!fileAppears(argv[2], argv[3], process.get())) {
        ::TerminateProcess(process.get(), 1);
        return 200;
    }
    bool sent = false;
    if (event == L"c") {
        sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else if (event == L"break" || event == L"close" || event == L"logoff" ||
               event == L"shutdown") {
        const DWORD type = event == L"break"    ? CTRL_BREAK_EVENT
                           : event == L"close"  ? CTRL_CLOSE_EVENT
                           : event == L"logoff" ? CTRL_LOGOFF_EVENT
                                                : CTRL_SHUTDOWN_EVENT;
        // The system's control routine lies at the same address in every process.
        const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
        const ULONGLONG begun = ::GetTickCount64();
        const Handle handlers(
            routine ? ::CreateRemoteThread(process.get(), nullptr, 0, routine,
                                           reinterpret_cast<void*>(static_cast<ULONG_PTR>(type)), 0,
                                           nullptr)
                    : nullptr);
        sent = handlers.get() != nullptr;
        if (sent) {
            ::WaitForSingleObject(handlers.get(), INFINITE);
            const ULONGLONG returned = ::GetTickCount64() - begun;
            if (type != CTRL_BREAK_EVENT) ::TerminateProcess(process.get(), STATUS_CONTROL_C_EXIT);
            ::WaitForSingleObject(process.get(), INFINITE);
            std::fprintf(stderr, "handlers returned after %llu ms\n",
                         static_cast<unsigned long long>(returned));
        }
    }
    if (!sent) {
        std::fprintf(stderr, "cannot send the event: error %lu\n", ::GetLastError());
        ::TerminateProcess(process.get(), 1);
        return 201;
    }
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.get(), &status);
    return static_cast<int>(status);
}
