// Writes a sequence of fields chosen by the input through CsvWriter, reads the result back with a
// small RFC 4180 reader and checks that every field comes back exactly: texts byte for byte,
// quoted exactly when they must be, numbers as the file format writes them.
#include "FuzzCheck.h"
#include "core/StatusLog.h"
#include "export/CsvWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kinloom::exports::CsvWriter;

enum class Quoting { Never, Always };

struct Field {
    std::string value;
    Quoting quoting;
    bool operator==(const Field&) const = default;
};
using Record = std::vector<Field>;

bool holdsSpecial(std::string_view bytes) {
    return bytes.find_first_of(std::string_view(",\"\r\n", 4)) != std::string_view::npos;
}

// Reads the text back the way any RFC 4180 reader does, with eol as the line ending. A field in
// double quotes has its doubled quotes undone; a bare field may hold no quote, CR or LF. Answers
// nothing for text that is not well-formed CSV.
std::optional<std::vector<Record>> readCsv(std::string_view csv, std::string_view eol) {
    std::vector<Record> records;
    std::size_t pos = 0;
    while (pos < csv.size()) {
        Record record;
        for (;;) {
            Field field{{}, Quoting::Never};
            if (pos < csv.size() && csv[pos] == '"') {
                field.quoting = Quoting::Always;
                ++pos;
                for (;;) {
                    if (pos >= csv.size()) return std::nullopt; // unterminated quote
                    if (csv[pos] == '"') {
                        if (pos + 1 < csv.size() && csv[pos + 1] == '"') {
                            field.value.push_back('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    field.value.push_back(csv[pos++]);
                }
            } else {
                while (pos < csv.size() && csv[pos] != ',' && !csv.substr(pos).starts_with(eol)) {
                    const char c = csv[pos++];
                    if (c == '"' || c == '\r' || c == '\n') return std::nullopt;
                    field.value.push_back(c);
                }
            }
            record.push_back(std::move(field));
            if (pos < csv.size() && csv[pos] == ',') {
                ++pos;
                continue;
            }
            if (!csv.substr(pos).starts_with(eol)) return std::nullopt; // every line is ended
            pos += eol.size();
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string fixedOneDecimal(double value) {
    char digits[400];
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 1);
    FUZZ_CHECK(result.ec == std::errc());
    const std::string text(digits, result.ptr);
    // The same as printf("%.1f") in the "C" locale, which the file format also allows as its
    // definition.
    char printed[400];
    const int length = std::snprintf(printed, sizeof printed, "%.1f", value);
    FUZZ_CHECK(length > 0 && text == std::string_view(printed, static_cast<std::size_t>(length)));
    return text;
}

std::string decimal(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    FUZZ_CHECK(result.ec == std::errc());
    return std::string(digits, result.ptr);
}

void addText(Record& line, std::string value) {
    const Quoting quoting = holdsSpecial(value) ? Quoting::Always : Quoting::Never;
    line.push_back({std::move(value), quoting});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One writer for the whole run: its megabyte buffer, allocated afresh for every input, would
    // spend most of the time in the allocator. Each input leaves it with an ended line and an empty
    // buffer, as a new one would be.
    static QBuffer device;
    static CsvWriter writer(device, QStringLiteral("fuzz.csv"));
    device.close();
    device.setData(QByteArray());
    device.open(QIODevice::WriteOnly);

    FuzzedDataProvider input(data, size);

    std::vector<Record> expected;
    Record line;
    const auto endLine = [&] {
        writer.endLine();
        // A line without fields reads back as one empty field: CSV cannot tell them apart.
        if (line.empty()) line.push_back({{}, Quoting::Never});
        expected.push_back(std::move(line));
        line.clear();
    };

    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: {
            std::string value = input.ConsumeRandomLengthString(64);
            writer.text(std::string_view(value));
            addText(line, std::move(value));
            break;
        }
        case 1: {
            const std::string bytes = input.ConsumeRandomLengthString(64);
            const QString value =
                QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            writer.text(value);
            const QByteArray utf8 = value.toUtf8();
            addText(line, std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
            break;
        }
        case 2: {
            std::string value = input.ConsumeRandomLengthString(64);
            writer.quoted(value);
            line.push_back({std::move(value), Quoting::Always});
            break;
        }
        case 3: { // any double, NaN, infinities and subnormals included
            const double value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            writer.number(value);
            line.push_back({fixedOneDecimal(value), Quoting::Never});
            break;
        }
        case 4: { // centimorgan-like values with few decimals, where rounding ties live
            const double value = input.ConsumeIntegral<std::int32_t>() / 1000.0;
            writer.number(value);
            line.push_back({fixedOneDecimal(value), Quoting::Never});
            break;
        }
        case 5: {
            const auto value = input.ConsumeIntegral<std::int64_t>();
            writer.number(value);
            line.push_back({decimal(value), Quoting::Never});
            break;
        }
        case 6:
            endLine();
            break;
        case 7:
            writer.flush();
            break;
        }
    }
    if (!line.empty()) endLine();
    writer.flush();

    const QByteArray written = device.data();
    const QByteArray eol = kinloom::nativeEol().toUtf8();
    const auto records = readCsv(std::string_view(written.constData(), written.size()),
                                 std::string_view(eol.constData(), eol.size()));
    FUZZ_CHECK(records.has_value());
    FUZZ_CHECK(*records == expected);
    return 0;
}
