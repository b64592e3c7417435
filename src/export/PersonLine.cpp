#include "export/PersonLine.h"

#include "export/CsvWriter.h"

#include <cstring>

namespace kinloom::exports {

namespace {

constexpr unsigned char kWithheld = 1;
constexpr unsigned char kNoParentIds = 2;
constexpr std::size_t kMaxLengthSize = 10; // a 64-bit length in 7-bit groups

std::size_t lengthSize(std::size_t length) {
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

// A length in 7-bit groups, low group first, each but the last with its high bit set; padded
// with empty groups to size bytes.
char* putLength(char* out, std::size_t length, std::size_t size) {
    for (std::size_t i = 1; i < size; ++i) {
        *out++ = static_cast<char>((length & 0x7f) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return out;
}

char* putValue(char* out, std::string_view value) {
    out = putLength(out, value.size(), lengthSize(value.size()));
    if (!value.empty()) std::memcpy(out, value.data(), value.size());
    return out + value.size();
}

std::string_view takeValue(const char*& in) {
    std::size_t length = 0;
    int shift = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(*in++);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    const std::string_view value(in, length);
    in += length;
    return value;
}

// A parent id as the walk uses it: nothing where it is blank.
std::string_view parentId(std::string_view stored) {
    return isBlank(stored) ? std::string_view() : stored;
}

} // namespace

std::size_t PersonRecord::prepare(std::string_view id, const PersonFields& fields) {
    id_ = id;
    fatherId_ = parentId(fields.fatherId);
    motherId_ = parentId(fields.motherId);
    noParentIds_ = fatherId_.empty() && motherId_.empty();

    // Most names hold neither mark, and are taken as they stand.
    if (fields.given.find_first_of("<&") == std::string_view::npos) {
        givenName_ = fields.given;
    } else {
        assignGivenName(givenScratch_, fields.given);
        givenName_ = givenScratch_;
    }
    surname_ = fields.surname;
    name_.assign(givenName_);
    name_.push_back(' ');
    name_.append(surname_);
    // Blanks at the ends of a real name stay: a surname alone gives a leading blank.
    if (isBlank(name_)) name_.assign("Private");
    withheld_ = noParentIds_ && isPrivateName(name_);
    birthYear_ = yearOf(fields.birthdate);
    deathYear_ = yearOf(fields.deathdate);
    birthPlace_ = fields.birthplace;
    deathPlace_ = fields.deathplace;

    // Each text may double when quoted, and gains its two quotes and a comma.
    csvRoom_ = 2 * (name_.size() + givenName_.size() + surname_.size() + birthPlace_.size() +
                    deathPlace_.size()) +
               5 * 3 + 2 * 21;
    return 4 * kMaxLengthSize + id_.size() + fatherId_.size() + motherId_.size() + 1 + csvRoom_;
}

char* PersonRecord::write(char* out) const {
    out = putValue(out, id_);
    out = putValue(out, fatherId_);
    out = putValue(out, motherId_);
    *out++ = static_cast<char>((withheld_ ? kWithheld : 0) | (noParentIds_ ? kNoParentIds : 0));
    // The fields' length goes in front of them, so its room is kept before they are written.
    const std::size_t lengthRoom = lengthSize(csvRoom_);
    char* const csv = out + lengthRoom;
    char* end = CsvWriter::putText(csv, name_);
    *end++ = ',';
    end = CsvWriter::putText(end, givenName_);
    *end++ = ',';
    end = CsvWriter::putText(end, surname_);
    *end++ = ',';
    end = CsvWriter::putNumber(end, birthYear_);
    *end++ = ',';
    end = CsvWriter::putQuoted(end, birthPlace_);
    *end++ = ',';
    end = CsvWriter::putNumber(end, deathYear_);
    *end++ = ',';
    end = CsvWriter::putQuoted(end, deathPlace_);
    putLength(out, static_cast<std::size_t>(end - csv), lengthRoom);
    return end;
}

std::string_view PersonRecord::idOf(const char* record) {
    return takeValue(record);
}

PersonLine PersonRecord::lineOf(const char* record) {
    takeValue(record);
    PersonLine line;
    line.fatherId = takeValue(record);
    line.motherId = takeValue(record);
    const auto flags = static_cast<unsigned char>(*record++);
    line.withheld = (flags & kWithheld) != 0;
    line.noParentIds = (flags & kNoParentIds) != 0;
    line.csv = takeValue(record);
    return line;
}

} // namespace kinloom::exports
