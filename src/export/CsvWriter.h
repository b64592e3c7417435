#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

class QIODevice;

namespace kinloom::exports {

// Writes CSV lines into a device through one large buffer. A field is enclosed in double quotes
// (inner quotes doubled) only when it holds a comma, a double quote, a CR or an LF, so clean
// values are written exactly as they stand. Every line ends with the native end of line.
class CsvWriter {
public:
    // name: how errors refer to the output (the export file's path).
    CsvWriter(QIODevice& device, QString name);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void text(std::string_view utf8);
    void text(const QString& value);
    void quoted(std::string_view utf8); // always enclosed in double quotes
    // Fields already in CSV form, as putText, putQuoted and putNumber make them, joined by commas.
    void fields(std::string_view csv);
    void number(double value); // one decimal, full stop, correctly rounded
    void number(std::int64_t value);
    void endLine();
    // The UTF-8 byte-order mark, written before the first field of a file.
    void byteOrderMark();
    // Hands everything buffered to the device; throws FileError when the device refuses it.
    void flush();

    static bool needsQuoting(std::string_view utf8);
    // One field as text(), quoted() and number(std::int64_t) write it, without the separator;
    // each answers the end of what it wrote. Room needed: 2 * size + 2 for a text, 20 for a number.
    static char* putText(char* out, std::string_view utf8);
    static char* putQuoted(char* out, std::string_view utf8);
    static char* putNumber(char* out, std::int64_t value);
    // Writes value as printf("%.1f") does in the "C" locale; answers the end of the text.
    // out must have room for MaxNumberLength characters.
    static char* formatTenths(char* out, double value);
    static constexpr std::size_t MaxNumberLength = 400;

private:
    void separator() {
        if (fieldsInLine_++ != 0) *end_++ = ',';
    }
    // Makes room for n more characters, flushing (or, for a huge field, growing) the buffer.
    void reserve(std::size_t n) {
        if (static_cast<std::size_t>(limit_ - end_) < n) makeRoom(n);
    }
    void makeRoom(std::size_t n);

    static constexpr std::size_t BufferSize = 1 << 20;
    QIODevice& device_;
    QString name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    char* end_ = nullptr;   // where the next character goes
    char* limit_ = nullptr; // one past the buffer
    int fieldsInLine_ = 0;
};

} // namespace kinloom::exports
