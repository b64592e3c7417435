#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QIODevice;

namespace kinloom::exports {

// Writes CSV lines into a device through one large buffer. A field is enclosed in double quotes
// (inner quotes doubled) only when it holds a comma, a double quote, a CR or an LF, so clean
// values are written exactly as they stand. Every line ends with the native end of line.
class CsvWriter {
public:
    // name: how errors refer to the output (the export's file name).
    CsvWriter(QIODevice& device, QString name);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void text(std::string_view utf8);
    void text(const QString& value);
    void quoted(std::string_view utf8); // always enclosed in double quotes
    void number(double value);          // one decimal, full stop, correctly rounded
    void number(std::int64_t value);
    void endLine();
    // Hands everything buffered to the device; throws FileError when the device refuses it.
    void flush();

    static bool needsQuoting(std::string_view utf8);

private:
    void separator() {
        if (fieldsInLine_++ != 0) buffer_.push_back(',');
    }
    void appendQuoted(std::string_view utf8);
    void flushIfFull() {
        if (buffer_.size() >= FlushThreshold) flush();
    }

    static constexpr std::size_t FlushThreshold = 1 << 20;
    QIODevice& device_;
    QString name_;
    std::string buffer_;
    int fieldsInLine_ = 0;
};

} // namespace kinloom::exports
