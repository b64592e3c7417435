#pragma once

#include <QByteArray>
#include <QString>

namespace kinloom::testing {

// A file held open by this process as spreadsheet programs hold the files they show: others may
// read and write it, but not delete or rename it (no FILE_SHARE_DELETE). Closed when the object
// goes away or on close().
class HeldFile {
public:
    explicit HeldFile(const QString& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool isOpen() const;
    // The system's reason when the file could not be opened.
    const QString& error() const { return error_; }
    void close();

private:
    void* handle_;
    QString error_;
};

// The path as Windows programs are given it: backslashes.
QString native(const QString& path);

// Line ends that are a bare LF (not part of CR LF), and CR LF pairs, in a text.
qsizetype bareLineFeeds(const QByteArray& text);
qsizetype crLineFeeds(const QByteArray& text);

} // namespace kinloom::testing
