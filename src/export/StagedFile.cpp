#include "export/StagedFile.h"

#include "export/FileFailure.h"
#include "export/WorkingNames.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#endif

namespace kinloom::exports {

namespace {
// As many tries as it takes to find a free name in any folder that is not full of such names.
constexpr int NameAttempts = 100;

// Something stands at the path: a file, a folder, or a link, even one that leads nowhere.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

StagedFile::StagedFile(QString target) : target_(std::move(target)) {
    using P = QFileDevice::Permission;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        temporary_ = working::temporaryName(target_);
        file_ = std::make_unique<QFile>(temporary_);
        // NewOnly never opens what stands at the name already, a link included.
        if (file_->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                        P::ReadOwner | P::WriteOwner))
            return;
        if (!taken(temporary_)) break;
    }
    const QString reason = file_->errorString();
    file_.reset();
    released_ = true; // nothing was made
    fail("Could not create", reason);
}

StagedFile::~StagedFile() {
    file_.reset();
    if (!released_) QFile::remove(temporary_);
}

void StagedFile::write(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // A short write is no error yet: the next call meets the fault and says why.
    while (left > 0) {
        const qint64 written = file_->write(data, left);
        if (written <= 0) fail("Could not write", file_->errorString());
        data += written;
        left -= written;
    }
}

void StagedFile::finish() {
    if (!file_) return;
#ifdef Q_OS_UNIX
    if (::fsync(file_->handle()) != 0) fail("Could not save", qt_error_string(errno));
#elif defined(Q_OS_WIN)
    // Windows' fsync: the file's data reaches the disk before its rename is written through.
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file_->handle()))))
        fail("Could not save", qt_error_string(int(::GetLastError())));
#else
    if (!file_->flush()) fail("Could not save", file_->errorString());
#endif
    file_->close();
    file_.reset();
}

void StagedFile::removeStale(const QString& target) {
    const QFileInfo info(target);
    const QString name = info.fileName();
    const QDir dir = info.absoluteDir();
    // The folder is listed whole and the names are compared here, with no wildcard filter and no
    // regular expression: this runs on the export threads of kinloom-extract --jobs. On Windows,
    // a thread that matches with Qt's regular expressions gets a thread_local JIT stack, and with
    // MinGW-w64's emulated TLS the C++ runtime destroys it only after the thread's TLS has been
    // freed: its destructor reads freed memory as the thread ends, and the program can crash.
    // The same holds for every regular expression on those threads (FileSet, the export plans).
    const QStringList candidates = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& candidate : candidates)
        if (working::isTemporaryName(candidate, name)) QFile::remove(dir.filePath(candidate));
}

void StagedFile::fail(const char* what, const QString& reason) const {
    failFile(what, target_, reason);
}

} // namespace kinloom::exports
