#include "export/ExportLock.h"

#include "export/FileFailure.h"
#include "export/WindowsPath.h"
#include "export/WorkingNames.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kinloom::exports {

namespace {
// Tries to take a lock whose file another run removed between our open and our lock.
constexpr int LockAttempts = 100;

[[noreturn]] void busy(const QString& file) {
    failFile("Could not write", file, QStringLiteral("another run is writing it in this folder"));
}
} // namespace

#ifdef Q_OS_UNIX

namespace {
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock's file still stands at its name: a run that let go of the lock may have removed it
// after this run opened it, and a lock on a removed file keeps nobody out.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           sameFile(held, named);
}
} // namespace

ExportLock::ExportLock(const QString& folder, const QString& stem)
    : path_(folder + QLatin1Char('/') + working::lockName(stem)) {
    const QString file = folder + QLatin1Char('/') + stem + QStringLiteral(".csv");
    const QByteArray path = QFile::encodeName(path_);
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        const int fd =
            ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        if (fd < 0) {
            // A link at the lock's name is none of ours: the program makes plain files there.
            if (errno == ELOOP && ::unlink(path.constData()) == 0) continue;
            failFile("Could not create", file, qt_error_string(errno));
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            failFile("Could not create", file,
                     QDir::toNativeSeparators(path_) +
                         QStringLiteral(" is not a lock file this program made"));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                ::close(fd);
                busy(file);
            }
            // No advisory locks here: the run goes on as runs did before there were any, and
            // leaves the file for the next run rather than remove what another may be using.
            ::close(fd);
            path_.clear();
            return;
        }
        if (stillNamed(fd, path)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    busy(file);
}

bool ExportLock::held() const {
    return fd_ >= 0;
}

ExportLock::~ExportLock() {
    if (fd_ < 0) return;
    // The file goes while the lock is held, so that a run waiting to take it finds it gone and
    // takes a new one; a file put at the name meanwhile by someone else stays.
    const QByteArray path = QFile::encodeName(path_);
    if (stillNamed(fd_, path)) ::unlink(path.constData());
    ::close(fd_);
}

#else

ExportLock::ExportLock(const QString& folder, const QString& stem)
    : path_(folder + QLatin1Char('/') + working::lockName(stem)) {
    const QString file = folder + QLatin1Char('/') + stem + QStringLiteral(".csv");
    // No delete sharing: while a run has the file open, no other can remove it, so a lock is
    // always on the file at the name. A link at the name is opened itself, never followed.
    const HANDLE handle =
        ::CreateFileW(reinterpret_cast<LPCWSTR>(systemPath(path_).utf16()), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        failFile("Could not create", file, qt_error_string(int(::GetLastError())));
    OVERLAPPED whole = {};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &whole)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) busy(file);
        // No locks here: the run goes on without one and leaves the file.
        path_.clear();
        return;
    }
    handle_ = handle;
}

bool ExportLock::held() const {
    return handle_ != nullptr;
}

ExportLock::~ExportLock() {
    if (!handle_) return;
    OVERLAPPED whole = {};
    ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &whole);
    ::CloseHandle(static_cast<HANDLE>(handle_));
    // Fails, and leaves the file, while another run has it open to take the lock after this one.
    ::DeleteFileW(reinterpret_cast<LPCWSTR>(systemPath(path_).utf16()));
}

#endif

} // namespace kinloom::exports
