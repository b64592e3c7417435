#pragma once

#include "export/ExportOutput.h"

#include <QSaveFile>
#include <QString>
#include <functional>

namespace kinloom {
class UserInterface;
} // namespace kinloom

namespace kinloom::exports {

// An export file that appears whole or not at all: it is written into a temporary file beside
// the target and put in place of any earlier file only by commit(). Dropped without commit (a
// failed export), it leaves the earlier file as it was and no partial file.
class ExportFile : public ExportOutput {
public:
    // Called with a message when a newly created file cannot be given its rights.
    using Complaint = std::function<void(const QString& message)>;

    explicit ExportFile(const QString& path, Complaint complain = {}); // throws FileError
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    QIODevice& device() override { return file_; }
    const QString& path() const { return path_; }
    void commit() override; // throws FileError

    // Where no anonymous temporary file can be made (FAT, network and many synchronised folders)
    // the temporary file is "<file>.XXXXXX" beside the target, and a run that was killed leaves
    // it behind. Removes those of this target's name, and only those.
    static void removeStaleTemporaryFiles(const QString& path);

private:
    QString path_;
    Complaint complain_;
    QSaveFile file_;
    bool existed_ = false;
};

// The factory the programs use: ExportFile, complaints shown through complain.
OutputFactory exportFiles(ExportFile::Complaint complain);
// Complaints shown to the user as a message.
ExportFile::Complaint shownTo(UserInterface& ui);

} // namespace kinloom::exports
