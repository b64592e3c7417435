#pragma once

#include "export/ExportFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace kinloom::exports {

// The number of CSV records in bytes that hold whole records: the line feeds outside double
// quotes. A quoted field may hold a line break, so text lines are not records.
qint64 countRecords(const QByteArray& bytes);

// One export written in parts of at most `limit` records each, for programs that import files
// of limited size. Each part starts with the header line and takes whole rows only: a row that
// would carry a part past the limit begins the next part, so a walked tree (one row) is never
// cut, and a part exceeds the limit only when one row alone has more records.
//
// Parts are written into temporary files beside the targets and put in place together by
// commit(): a single part as "<stem>.csv", exactly the file an export without parts writes,
// several as "<stem>_1.csv", "<stem>_2.csv", ... Dropped without commit (a stopped or failed
// export), it leaves every earlier file as it was and no temporary file.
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

    // Puts the parts in place, then removes what an earlier run of the other shape (or with more
    // parts) left: "<stem>.csv" after a split, every "<stem>_<n>.csv" after a single part.
    // Throws FileError.
    void commit();

    // Removes "<stem>_<n>.csv" for every n greater than keep.
    static void removeParts(const QString& folder, const QString& stem, qint64 keep);

private:
    struct Staged;
    QString wholeFile() const; // the file the export is when written whole: "<stem>.csv"
    void startPart();
    void flushPending();

    QString folder_;
    QString stem_;
    QByteArray header_;
    qint64 limit_;
    Complaint complain_;
    std::vector<std::unique_ptr<Staged>> parts_;
    QByteArray pending_; // bytes of the current part not yet handed to its file
};

} // namespace kinloom::exports
