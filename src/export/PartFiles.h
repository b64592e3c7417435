#pragma once

#include "export/ExportFile.h"
#include "export/StagedFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kinloom::exports {

// The number of CSV records in bytes that hold whole records: the line feeds outside double
// quotes. A quoted field may hold a line break, so text lines are not records.
qint64 countRecords(const QByteArray& bytes);

// One export written in parts of at most `limit` records each, for programs that import files
// of limited size. Each part starts with the header line and takes whole rows only: a row that
// would carry a part past the limit begins the next part, so a walked tree (one row) is never
// cut, and a part exceeds the limit only when one row alone has more records.
//
// Parts are written into temporary files beside the targets, each closed once it is complete
// (an export of thousands of parts holds one file open), and put in place together by commit():
// a single part as "<stem>.csv", exactly the file an export without parts writes, several as
// "<stem>_1.csv", "<stem>_2.csv", ... Dropped without commit (a stopped or failed export), it
// leaves every earlier file as it was and no temporary file.
class PartFiles {
public:
    struct Part {
        QString fileName; // as it is put in place
        qint64 records = 0;
    };
    using Complaint = ExportFile::Complaint;

    // Starts the first part. Throws FileError when its temporary file cannot be made.
    PartFiles(QString folder, QString stem, QByteArray header, qint64 limit, Complaint complain);
    ~PartFiles();
    PartFiles(const PartFiles&) = delete;
    PartFiles& operator=(const PartFiles&) = delete;

    // Adds one row's bytes, which hold `records` whole records. Throws FileError.
    void addRow(const QByteArray& bytes, qint64 records);

    // The files commit() will put in place, in order.
    std::vector<Part> parts() const;

    // Writes the last part through to the disk and closes it; commit() does it when not done
    // before. Throws FileError.
    void finish();

    // Puts the parts in place of every file the export has in the folder (the whole file, the
    // parts of an earlier run), as one step: after a failure the earlier files are all there as
    // they were. Throws FileError.
    void commit();

private:
    struct Finished {
        QString temporaryPath;
        qint64 records = 0;
    };
    QString wholeFile() const; // the file the export is when written whole: "<stem>.csv"
    void startPart();
    void finishPart();
    void flushPending();

    QString folder_;
    QString stem_;
    QByteArray header_;
    qint64 limit_;
    Complaint complain_;
    std::vector<Finished> finished_;      // closed parts, in order
    std::unique_ptr<StagedFile> current_; // the part being written, until finished
    qint64 currentRecords_ = 0;
    QByteArray pending_; // bytes of the current part not yet handed to its file
    bool committed_ = false;
};

} // namespace kinloom::exports
