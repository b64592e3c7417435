#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <memory>

namespace kinloom::exports {

// One file written under a temporary name beside the file it is to become
// ("<target>.XXXXXX"), so that an export that fails or is stopped never leaves part of a file at
// the target's name. The file is written without a buffer of its own (its writers keep large
// buffers), so a full disk is met while writing, where the system still says why.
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
    // name ("<target>.XXXXXX", files only), and nothing else.
    static void removeStale(const QString& target);
    // Six letters and digits, as a temporary name ends.
    static QString randomSuffix();
    // Whether text is such a suffix: six ASCII letters and digits.
    static bool isRandomSuffix(QStringView text);

private:
    static constexpr qsizetype SuffixLength = 6;
    [[noreturn]] void fail(const char* what, const QString& reason) const;

    QString target_;
    QString temporary_;
    std::unique_ptr<QFile> file_;
    bool released_ = false;
};

} // namespace kinloom::exports
