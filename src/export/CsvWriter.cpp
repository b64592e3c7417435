/*
 * Buffers CSV fields in memory and hands them to a Qt device in large writes. Each field call
 * first reserves room for its worst case, then writes a comma unless it is the line's first field,
 * then formats straight into the buffer; endLine resets that field count. Reserving flushes the
 * buffer when it is short, and grows it only for a field larger than the whole buffer. The static
 * put functions and formatTenths write into any memory the caller gives them, so fields can be
 * made ahead of time and passed whole to fields().
 */
#include "export/CsvWriter.h"

#include "core/Errors.h"
#include "core/LineEnds.h"
#include "export/ByteScan.h"

#include <QDir>
#include <QIODevice>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kinloom::exports {

namespace {
// Marks the four bytes that force quoting. needsQuoting's byte-by-byte test reads this table, and
// it must agree with the word-wide test there.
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
    // One character long, taken from kFileEol; endLine copies it after each line.
    static const std::string eol(1, kFileEol);
    return eol;
}
} // namespace

CsvWriter::CsvWriter(QIODevice& device, QString name)
    : device_(device), name_(std::move(name)), buffer_(new char[BufferSize]), capacity_(BufferSize),
      end_(buffer_.get()), limit_(buffer_.get() + BufferSize) {}

// Both tests look for the same four bytes, one over whole 64-bit words and one over single bytes.
// So the answer does not depend on which bytes bytescan::any hands to which test.
bool CsvWriter::needsQuoting(std::string_view utf8) {
    using bytescan::hasByte;
    return bytescan::any(
        utf8,
        [](std::uint64_t word) {
            return (hasByte(word, ',') | hasByte(word, '"') | hasByte(word, '\r') |
                    hasByte(word, '\n')) != 0;
        },
        [](unsigned char c) { return kSpecial[c]; });
}

char* CsvWriter::formatTenths(char* out, double value) {
    // Beyond 2^49 tenths, or for infinities and NaN, the general conversion does the work.
    if (!std::isfinite(value) || std::fabs(value) >= 1e14)
        return std::to_chars(out, out + MaxNumberLength, value, std::chars_format::fixed, 1).ptr;
    const double magnitude = std::fabs(value);
    // magnitude * 10 == tenths + error exactly (fma rounds once), so the exact product is known.
    const double tenths = magnitude * 10.0;
    // Worked example: 0.35 is stored just below 0.35. Its product with 10 rounds to exactly 3.5,
    // and error comes out negative. fraction is 0.5, but error < 0 keeps rounded at 3, which
    // writes "0.3", as printf does.
    const double error = std::fma(magnitude, 10.0, -tenths);
    const double whole = std::floor(tenths);
    const double fraction = tenths - whole; // exact below 2^52
    auto rounded = static_cast<std::uint64_t>(whole);
    // Only an apparent half can hide which way the exact value lies; an exact half goes to even,
    // as printf does.
    if (fraction > 0.5 || (fraction == 0.5 && (error > 0.0 || (error == 0.0 && (rounded & 1)))))
        ++rounded;
    // signbit also catches -0.0 and negative values that round to zero, so -0.04 writes "-0.0", as
    // printf does.
    if (std::signbit(value)) *out++ = '-';
    // rounded stays below 10^15 on this path, so its integer part fits well inside 24 characters.
    out = std::to_chars(out, out + 24, rounded / 10).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + rounded % 10);
    return out;
}

void CsvWriter::makeRoom(std::size_t n) {
    flush();
    // flush has already emptied the buffer, so nothing is lost when it is replaced. The larger
    // buffer is kept afterwards and never shrinks.
    if (n > capacity_) { // a field larger than the whole buffer: grow once for it
        buffer_.reset(new char[n]);
        capacity_ = n;
        end_ = buffer_.get();
        limit_ = end_ + n;
    }
}

char* CsvWriter::putQuoted(char* out, std::string_view utf8) {
    *out++ = '"';
    for (const char c : utf8) {
        if (c == '"') *out++ = '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

char* CsvWriter::putText(char* out, std::string_view utf8) {
    if (needsQuoting(utf8)) return putQuoted(out, utf8);
    if (utf8.empty()) return out; // a NULL value's view has no data pointer at all
    std::memcpy(out, utf8.data(), utf8.size());
    return out + utf8.size();
}

char* CsvWriter::putNumber(char* out, std::int64_t value) {
    return std::to_chars(out, out + 20, value).ptr;
}

void CsvWriter::text(std::string_view utf8) {
    // The worst case is every byte a double quote, each one doubled, plus the two enclosing quotes
    // and one separator.
    reserve(2 * utf8.size() + 3);
    separator();
    end_ = putText(end_, utf8);
}

void CsvWriter::text(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void CsvWriter::quoted(std::string_view utf8) {
    reserve(2 * utf8.size() + 3);
    separator();
    end_ = putQuoted(end_, utf8);
}

void CsvWriter::fields(std::string_view csv) {
    // The separator is written even for an empty csv, so an empty string still takes a field
    // position and the next field gets its comma.
    reserve(csv.size() + 1);
    separator();
    if (csv.empty()) return;
    std::memcpy(end_, csv.data(), csv.size());
    end_ += csv.size();
}

void CsvWriter::number(double value) {
    reserve(MaxNumberLength + 1);
    separator();
    end_ = formatTenths(end_, value);
}

void CsvWriter::number(std::int64_t value) {
    // 20 characters hold the longest int64 (its minimum, with the sign), plus one for the
    // separator.
    reserve(21);
    separator();
    end_ = putNumber(end_, value);
}

void CsvWriter::endLine() {
    const std::string& eol = eolBytes();
    reserve(eol.size());
    std::memcpy(end_, eol.data(), eol.size());
    end_ += eol.size();
    // Nothing is flushed here: lines reach the device only when the buffer fills or flush is
    // called.
    fieldsInLine_ = 0;
}

// fieldsInLine_ is left as it is, so the first field after the mark gets no comma before it.
void CsvWriter::byteOrderMark() {
    static constexpr std::string_view mark = "\xEF\xBB\xBF";
    reserve(mark.size());
    std::memcpy(end_, mark.data(), mark.size());
    end_ += mark.size();
}

void CsvWriter::flush() {
    const char* data = buffer_.get();
    qint64 left = end_ - data;
    // end_ is reset before writing, so after a FileError the buffer is empty. The loop lets the
    // device take the data in several partial writes.
    end_ = buffer_.get();
    while (left > 0) {
        const qint64 written = device_.write(data, left);
        if (written <= 0)
            throw FileError("Could not write " + QDir::toNativeSeparators(name_).toStdString() +
                            ": " + device_.errorString().toStdString());
        data += written;
        left -= written;
    }
}

} // namespace kinloom::exports
