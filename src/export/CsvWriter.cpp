#include "export/CsvWriter.h"

#include "app/Errors.h"
#include "app/StatusLog.h"

#include <QIODevice>

#include <array>
#include <charconv>

namespace kinloom::exports {

namespace {
constexpr std::array<bool, 256> specialCharacters() {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(',')] = true;
    table[static_cast<unsigned char>('"')] = true;
    table[static_cast<unsigned char>('\r')] = true;
    table[static_cast<unsigned char>('\n')] = true;
    return table;
}
constexpr std::array<bool, 256> kSpecial = specialCharacters();

const std::string& eolBytes() {
    static const std::string eol = nativeEol().toStdString();
    return eol;
}
} // namespace

CsvWriter::CsvWriter(QIODevice& device, QString name) : device_(device), name_(std::move(name)) {
    buffer_.reserve(FlushThreshold + 64 * 1024);
}

bool CsvWriter::needsQuoting(std::string_view utf8) {
    for (const char c : utf8)
        if (kSpecial[static_cast<unsigned char>(c)]) return true;
    return false;
}

void CsvWriter::appendQuoted(std::string_view utf8) {
    buffer_.push_back('"');
    for (const char c : utf8) {
        if (c == '"') buffer_.push_back('"');
        buffer_.push_back(c);
    }
    buffer_.push_back('"');
}

void CsvWriter::text(std::string_view utf8) {
    separator();
    if (needsQuoting(utf8))
        appendQuoted(utf8);
    else
        buffer_.append(utf8);
}

void CsvWriter::text(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void CsvWriter::quoted(std::string_view utf8) {
    separator();
    appendQuoted(utf8);
}

void CsvWriter::number(double value) {
    separator();
    // Large enough for any double in fixed notation with one decimal.
    char digits[400];
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 1);
    buffer_.append(digits, result.ptr);
}

void CsvWriter::number(std::int64_t value) {
    separator();
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    buffer_.append(digits, result.ptr);
}

void CsvWriter::endLine() {
    buffer_.append(eolBytes());
    fieldsInLine_ = 0;
    flushIfFull();
}

void CsvWriter::flush() {
    const char* data = buffer_.data();
    qint64 left = static_cast<qint64>(buffer_.size());
    while (left > 0) {
        const qint64 written = device_.write(data, left);
        if (written <= 0) {
            buffer_.clear();
            throw FileError("Could not write " + name_.toStdString() + ": " +
                            device_.errorString().toStdString());
        }
        data += written;
        left -= written;
    }
    buffer_.clear();
}

} // namespace kinloom::exports
