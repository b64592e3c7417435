#pragma once

#include "export/ExportOutput.h"
#include "export/StagedFile.h"

#include <QString>
#include <functional>

namespace kinloom {
class UserInterface;
} // namespace kinloom

namespace kinloom::exports {

// An export file that appears whole or not at all: it is written into a temporary file beside
// the target and put in place of what stood at that name (a link is replaced, never followed)
// only by commit(), which also removes the parts an earlier split run of the export left there.
// Dropped without commit (a failed export), it leaves the earlier files as they were and no
// partial file.
class ExportFile : public ExportOutput {
public:
    // Called with a message when a newly created file cannot be given its rights.
    using Complaint = std::function<void(const QString& message)>;

    explicit ExportFile(const QString& path, Complaint complain = {}); // throws FileError
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    QIODevice& device() override { return file_.device(); }
    const QString& path() const { return path_; }
    // Writes the file through to the disk and closes it; commit() does it when not done before.
    // Throws FileError.
    void finish() { file_.finish(); }
    void commit() override; // throws FileError

private:
    QString path_;
    Complaint complain_;
    StagedFile file_;
};

// The factory the programs use: ExportFile, complaints shown through complain.
OutputFactory exportFiles(ExportFile::Complaint complain);
// Complaints shown to the user as a message.
ExportFile::Complaint shownTo(UserInterface& ui);

} // namespace kinloom::exports
