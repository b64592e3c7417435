/*
 * Reads back entries of the output folder without following links. It offers a folder test and a
 * bounded whole-file read. On Unix the file is opened with O_NOFOLLOW and O_NONBLOCK, then checked
 * by fstat on that same descriptor; elsewhere QFileInfo checks the name before QFile opens it.
 * Either way the PlainFile returned holds bytes only when its status is Read.
 */
#include "export/PlainEntries.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kinloom::exports {

bool isRealFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    // lstat describes a link itself, so a link to a folder fails S_ISDIR here.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
#else
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
#endif
}

#ifdef Q_OS_UNIX

PlainFile readPlainFile(const QString& path, qint64 limit) {
    PlainFile file;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A link (ELOOP) or a socket (ENXIO) is nothing the program wrote.
        if (errno == ELOOP || errno == ENXIO) {
            file.status = PlainFile::Status::NotAFile;
        } else {
            file.error = qt_error_string(errno);
        }
        return file;
    }
    struct stat status {};
    // The status stays at its default, Failed, with error saying why.
    if (::fstat(fd, &status) != 0) {
        file.error = qt_error_string(errno);
    } else if (!S_ISREG(status.st_mode)) {
        file.status = PlainFile::Status::NotAFile;
    } else if (status.st_size > limit) {
        file.status = PlainFile::Status::TooLarge;
    } else {
        // The size may change while it is read: never more than the bound is read.
        file.bytes.resize(static_cast<qsizetype>(status.st_size));
        qint64 got = 0;
        for (;;) {
            if (got == file.bytes.size()) {
                // The buffer grows by 4096 only while got is within the bound, so at most limit +
                // 4096 bytes are read. With limit 100 and a file growing to 10000, reading stops
                // once 4196 bytes are in.
                if (got > limit) break;
                file.bytes.resize(got + 4096);
            }
            const ssize_t n = ::read(fd, file.bytes.data() + got,
                                     static_cast<std::size_t>(file.bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.error = qt_error_string(errno);
                break;
            }
            // Only a read answering 0 ends the file, so a file of exactly st_size still costs one
            // grow.
            if (n == 0) break;
            got += n;
        }
        if (file.error.isEmpty()) {
            file.bytes.resize(got);
            file.status = got > limit ? PlainFile::Status::TooLarge : PlainFile::Status::Read;
        }
    }
    ::close(fd);
    // Failed and TooLarge both come back without bytes.
    if (file.status != PlainFile::Status::Read) file.bytes.clear();
    return file;
}

#else

PlainFile readPlainFile(const QString& path, qint64 limit) {
    PlainFile file;
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || !info.isFile()) {
        file.status = PlainFile::Status::NotAFile;
        return file;
    }
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly)) {
        file.error = device.errorString();
        return file;
    }
    if (device.size() > limit) {
        file.status = PlainFile::Status::TooLarge;
        return file;
    }
    // One byte past the bound shows whether the file grew beyond it after size() was checked.
    file.bytes = device.read(limit + 1);
    if (file.bytes.size() > limit) {
        file.bytes.clear();
        file.status = PlainFile::Status::TooLarge;
    } else if (device.error() != QFileDevice::NoError) {
        file.bytes.clear();
        file.error = device.errorString();
    } else {
        file.status = PlainFile::Status::Read;
    }
    return file;
}

#endif

} // namespace kinloom::exports
