#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace kinloom::exports {

// One file written under a temporary name beside the file it is to become
// ("<target>.kinloom-tmp-XXXXXX", see WorkingNames.h), so that an export that fails or is stopped
// never leaves part of a file at the target's name. The file is written without a buffer of its own
// (its writers keep large buffers), so a full disk is met while writing, where the system still
// says why.
//
// Errors name the target, never the temporary file: the user knows only the target.
class StagedFile {
public:
    // Creates the temporary file, readable and writable by its owner only until it is put in
    // place. Throws FileError "Could not create <target>: <reason>".
    explicit StagedFile(QString target);
    ~StagedFile(); // removes the temporary file unless it was released
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The open file, until finish().
    QIODevice& device() { return *file_; }
    // Writes every byte, or throws FileError "Could not write <target>: <reason>".
    void write(const QByteArray& bytes);
    // Writes through to the disk and closes the file, which keeps its temporary name: many
    // finished files need no open descriptor each. Throws FileError "Could not save <target>:
    // <reason>".
    void finish();
    bool finished() const { return !file_; }

    const QString& target() const { return target_; }
    const QString& temporaryPath() const { return temporary_; }
    // The temporary file was renamed into place and is not removed any more.
    void release() { released_ = true; }

    // A run that was killed leaves its temporary files behind. Removes those of this target's
    // name ("<target>.kinloom-tmp-XXXXXX", files only), and nothing else. Only while the export's
    // lock is held: another live run of the export owns the temporary files it is writing.
    static void removeStale(const QString& target);

private:
    [[noreturn]] void fail(const char* what, const QString& reason) const;

    QString target_;
    QString temporary_;
    std::unique_ptr<QFile> file_;
    bool released_ = false;
};

} // namespace kinloom::exports
