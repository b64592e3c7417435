#pragma once

#include <QSaveFile>
#include <QString>

namespace kinloom::exports {

// An export file that appears whole or not at all: it is written into a temporary file beside
// the target and put in place of any earlier file only by commit(). Dropped without commit (a
// failed export), it leaves the earlier file as it was and no partial file.
class ExportFile {
public:
    explicit ExportFile(const QString& path); // throws FileError
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    QIODevice& device() { return file_; }
    const QString& path() const { return path_; }
    void commit(); // throws FileError

private:
    QString path_;
    QSaveFile file_;
    bool existed_ = false;
};

} // namespace kinloom::exports
