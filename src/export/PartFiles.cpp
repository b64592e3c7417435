#include "export/PartFiles.h"

#include "export/FileSet.h"

#include <QFile>

namespace kinloom::exports {

namespace {
// Bytes collected before they go to the part's file, as large as the CSV writer's own buffer.
constexpr qsizetype PendingLimit = 1 << 20;
} // namespace

qint64 countRecords(const QByteArray& bytes) {
    // Most rows hold no quoted field: then every line feed ends a record.
    if (!bytes.contains('"')) return bytes.count('\n');
    qint64 records = 0;
    bool quoted = false;
    for (const char c : bytes) {
        if (c == '"')
            quoted = !quoted; // a doubled quote inside a field toggles twice
        else if (c == '\n' && !quoted)
            ++records;
    }
    return records;
}

PartFiles::PartFiles(QString folder, QString stem, QByteArray header, qint64 limit,
                     Complaint complain)
    : folder_(std::move(folder)), stem_(std::move(stem)), header_(std::move(header)), limit_(limit),
      complain_(std::move(complain)) {
    // The parts' temporary files are named "<stem>.csv.XXXXXX", like that of a file written
    // whole: the same clean-up removes those a killed run left.
    StagedFile::removeStale(wholeFile());
    startPart();
}

QString PartFiles::wholeFile() const {
    return folder_ + QLatin1Char('/') + stem_ + QStringLiteral(".csv");
}

PartFiles::~PartFiles() {
    current_.reset(); // removes its file unless it was put in place
    if (committed_) return;
    for (const Finished& part : finished_)
        QFile::remove(part.temporaryPath);
}

void PartFiles::startPart() {
    if (current_) finishPart();
    // Errors name the export's file: the temporary name means nothing to the user, and which
    // part a row ends in is known only at the end.
    current_ = std::make_unique<StagedFile>(wholeFile());
    currentRecords_ = 0;
    pending_.reserve(PendingLimit);
    pending_.append(header_);
}

void PartFiles::finishPart() {
    flushPending();
    current_->finish();
    finished_.push_back({current_->temporaryPath(), currentRecords_});
    current_->release(); // finished_ owns the file now
    current_.reset();
}

void PartFiles::flushPending() {
    current_->write(pending_);
    pending_.resize(0); // keeps its room for the next bytes
}

void PartFiles::addRow(const QByteArray& bytes, qint64 records) {
    if (records == 0) return;
    if (currentRecords_ > 0 && currentRecords_ + records > limit_) startPart();
    currentRecords_ += records;
    pending_ += bytes;
    if (pending_.size() >= PendingLimit) flushPending();
}

std::vector<PartFiles::Part> PartFiles::parts() const {
    std::vector<qint64> records;
    for (const Finished& part : finished_)
        records.push_back(part.records);
    if (current_) records.push_back(currentRecords_);
    std::vector<Part> named;
    const bool single = records.size() == 1;
    for (std::size_t i = 0; i < records.size(); ++i)
        named.push_back(
            {single ? stem_ + QStringLiteral(".csv")
                    : stem_ + QLatin1Char('_') + QString::number(i + 1) + QStringLiteral(".csv"),
             records[i]});
    return named;
}

void PartFiles::finish() {
    if (current_) finishPart();
}

void PartFiles::commit() {
    finish();
    const std::vector<Part> named = parts();
    std::vector<FinishedFile> files;
    for (std::size_t i = 0; i < named.size(); ++i)
        files.push_back({finished_[i].temporaryPath, named[i].fileName});
    replaceFileSet(folder_, stem_, files, complain_);
    committed_ = true;
}

} // namespace kinloom::exports
