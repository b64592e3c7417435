#pragma once

#include <QString>

namespace kinloom::exports {

// One run at a time writes an export in a folder. The run holds an advisory lock on the file
// "<stem>.csv.kinloom-lock" there from before it clears what an earlier run left until its files
// are in place; a second run of the export, from this process or another, finds the lock taken
// and leaves the folder alone, so that it never restores, removes or replaces what a live run
// is in the middle of. The system releases the lock when its process dies, so a killed run
// never blocks the next; the file itself goes when the lock is let go.
//
// Where the file system keeps no advisory locks (some network shares) the run goes on without
// one, as every run did before there were locks.
class ExportLock {
public:
    // Takes the lock of stem's export in folder. Throws FileError naming the export's file:
    // "Could not write <file>: another run is writing it in this folder" when another run holds
    // it, "Could not create <file>: <reason>" when the lock's file cannot be made.
    ExportLock(const QString& folder, const QString& stem);
    ~ExportLock();
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    // False where the file system keeps no advisory locks and the run goes on without one.
    bool held() const;

private:
    QString path_;
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace kinloom::exports
