#include "export/PartFiles.h"

#include "app/App.h"
#include "app/Errors.h"
#include "export/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kinloom::exports {

namespace {
// Bytes collected before they go to the part's file, as large as the CSV writer's own buffer.
constexpr qsizetype PendingLimit = 1 << 20;

QString fileError(const QString& what, const QString& path, const QString& reason) {
    return what + QLatin1Char(' ') + path + QStringLiteral(": ") + reason;
}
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

struct PartFiles::Staged {
    std::unique_ptr<QTemporaryFile> file;
    qint64 records = 0;
};

PartFiles::PartFiles(QString folder, QString stem, QByteArray header, qint64 limit,
                     Complaint complain)
    : folder_(std::move(folder)), stem_(std::move(stem)), header_(std::move(header)), limit_(limit),
      complain_(std::move(complain)) {
    // Where the system gives no anonymous temporary file, the parts' temporary files are named
    // "<stem>.csv.XXXXXX", like those of a file written whole: the same clean-up removes those a
    // killed run left.
    ExportFile::removeStaleTemporaryFiles(wholeFile());
    startPart();
}

QString PartFiles::wholeFile() const {
    return folder_ + QLatin1Char('/') + stem_ + QStringLiteral(".csv");
}

PartFiles::~PartFiles() = default; // QTemporaryFile removes a file that was not put in place

void PartFiles::startPart() {
    if (!parts_.empty()) flushPending();
    auto staged = std::make_unique<Staged>();
    staged->file = std::make_unique<QTemporaryFile>(wholeFile() + QStringLiteral(".XXXXXX"));
    if (!staged->file->open())
        throw FileError(
            fileError(QStringLiteral("Could not create"), wholeFile(), staged->file->errorString())
                .toStdString());
    parts_.push_back(std::move(staged));
    pending_.reserve(PendingLimit);
    pending_.append(header_);
}

void PartFiles::flushPending() {
    QTemporaryFile& file = *parts_.back()->file;
    if (file.write(pending_) != pending_.size())
        throw FileError(
            fileError(QStringLiteral("Could not write"), file.fileName(), file.errorString())
                .toStdString());
    pending_.resize(0); // keeps its room for the next bytes
}

void PartFiles::addRow(const QByteArray& bytes, qint64 records) {
    if (records == 0) return;
    if (parts_.back()->records > 0 && parts_.back()->records + records > limit_) startPart();
    parts_.back()->records += records;
    pending_ += bytes;
    if (pending_.size() >= PendingLimit) flushPending();
}

std::vector<PartFiles::Part> PartFiles::parts() const {
    std::vector<Part> named;
    const bool single = parts_.size() == 1;
    for (std::size_t i = 0; i < parts_.size(); ++i)
        named.push_back(
            {single ? stem_ + QStringLiteral(".csv")
                    : stem_ + QLatin1Char('_') + QString::number(i + 1) + QStringLiteral(".csv"),
             parts_[i]->records});
    return named;
}

void PartFiles::commit() {
    flushPending();
    // Every part is complete and on the disk before the first one replaces an earlier file.
    for (const auto& staged : parts_) {
        QTemporaryFile& file = *staged->file;
        bool synced = file.flush();
#ifdef Q_OS_UNIX
        synced = synced && ::fsync(file.handle()) == 0;
#endif
        if (!synced)
            throw FileError(
                fileError(QStringLiteral("Could not save"), file.fileName(), file.errorString())
                    .toStdString());
    }
    const std::vector<Part> named = parts();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        QTemporaryFile& file = *parts_[i]->file;
        const QString target = folder_ + QLatin1Char('/') + named[i].fileName;
        // An earlier file keeps its rights, as a replaced export file does; a new one is
        // readable by everyone and writable by its owner only.
        const QFileDevice::Permissions rights = QFileInfo::exists(target)
                                                    ? QFile::permissions(target)
                                                    : FileMethods::createdRights(false);
        if (!file.setPermissions(rights) && complain_)
            complain_(FileMethods::permissionsFailedMessage());
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error)
            throw FileError(fileError(QStringLiteral("Could not save"), target,
                                      QString::fromStdString(error.message()))
                                .toStdString());
        file.setAutoRemove(false); // it is the target now
    }
    if (parts_.size() == 1) {
        removeParts(folder_, stem_, 0);
    } else {
        QFile::remove(wholeFile());
        removeParts(folder_, stem_, static_cast<qint64>(parts_.size()));
    }
}

void PartFiles::removeParts(const QString& folder, const QString& stem, qint64 keep) {
    const QDir dir(folder);
    const QRegularExpression part(QStringLiteral("^") + QRegularExpression::escape(stem) +
                                  QStringLiteral("_([1-9][0-9]*)\\.csv$"));
    const QStringList candidates =
        dir.entryList({stem + QStringLiteral("_*.csv")}, QDir::Files | QDir::NoSymLinks);
    for (const QString& candidate : candidates) {
        const QRegularExpressionMatch match = part.match(candidate);
        if (!match.hasMatch()) continue;
        bool small = false;
        const qint64 number = match.captured(1).toLongLong(&small);
        if (!small || number > keep) QFile::remove(dir.filePath(candidate));
    }
}

} // namespace kinloom::exports
