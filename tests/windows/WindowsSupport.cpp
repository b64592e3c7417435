/*
 * Windows test helpers: a file handle kept open without delete sharing, paths converted to
 * backslashes, and counts of LF and CR LF line ends in a text.
 */
#include "WindowsSupport.h"

#include <QDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kinloom::testing {

HeldFile::HeldFile(const QString& path)
    : handle_(::CreateFileW(reinterpret_cast<LPCWSTR>(native(path).utf16()),
                            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // The system error is read straight after CreateFileW fails, so it explains that failure.
    if (handle_ == INVALID_HANDLE_VALUE) error_ = qt_error_string(int(::GetLastError()));
}

HeldFile::~HeldFile() {
    close();
}

bool HeldFile::isOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void HeldFile::close() {
    if (isOpen()) ::CloseHandle(handle_);
    // Resetting the handle keeps a later close or the destructor from closing it twice.
    handle_ = INVALID_HANDLE_VALUE;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

qsizetype bareLineFeeds(const QByteArray& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++count;
    return count;
}

qsizetype crLineFeeds(const QByteArray& text) {
    return text.count("\r\n");
}

} // namespace kinloom::testing
