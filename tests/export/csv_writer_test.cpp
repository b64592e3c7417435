/*
 * Tests CsvWriter by writing into an in-memory QBuffer, or into a device that refuses bytes, and
 * comparing the raw bytes that come out. A writer is built over a device and a file name. Fields
 * are added with text, quoted or number, each line is closed with endLine, and flush passes the
 * collected bytes on to the device. The checks cover which fields get quotes, how numbers compare
 * with printf's "%.1f", that a refused write raises FileError naming both the file and the
 * device's reason, and that large output arrives whole when it is passed on in pieces.
 */
#include "core/Errors.h"
#include "export/CsvWriter.h"

#include <QBuffer>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using kinloom::exports::CsvWriter;

namespace {

// A device that accepts a fixed number of bytes and then refuses, as a full disk does.
class FailingDevice : public QIODevice {
public:
    // The device opens itself write-only, so the writer can write to it at once; capacity is the
    // total number of bytes it will ever accept.
    explicit FailingDevice(qint64 capacity) : capacity_(capacity) { open(QIODevice::WriteOnly); }
    // Everything accepted so far, compared at the end with the bytes the writer managed to hand
    // on.
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // The room left: with capacity 10, a 16-byte write gets 10 taken and returns 10, and the
        // next call finds room 0 and fails.
        const qint64 room = capacity_ - written.size();
        if (room <= 0) {
            // The error string is set before returning -1, because the writer puts that reason
            // into its FileError message.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        // Taking only part of a write, as a nearly full disk does, gives the caller a short count
        // before the failing call.
        const qint64 taken = std::min(room, size);
        written.append(data, taken);
        return taken;
    }

private:
    qint64 capacity_;
};

// Writes one line through a fresh writer over a QBuffer. The callback adds the fields, endLine
// ends the line, and flush runs before the buffer is read, so that the bytes the writer holds have
// reached it.
QByteArray line(const std::function<void(CsvWriter&)>& fill) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter out(buffer, QStringLiteral("test.csv"));
    fill(out);
    out.endLine();
    out.flush();
    return buffer.data();
}

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
    struct Case {
        const char* value;
        const char* written;
    };
    // Only a comma, a double quote, a CR or an LF brings quotes, and inner quotes are doubled, as
    // in "say ""hi""". Blanks, apostrophes, non-ASCII letters and invalid UTF-8 pass through as
    // they are.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"with blank", "with blank"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"O'Neil", "O'Neil"},
        {"José 山田", "José 山田"},
        {"\xff\xfe not utf8", "\xff\xfe not utf8"}, // bytes pass through unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(line([&](CsvWriter& out) { out.text(std::string_view(c.value)); }),
                  QByteArray(c.written) + "\n")
            << c.value;
    // A NULL value reads as a view without any data pointer.
    EXPECT_EQ(line([](CsvWriter& out) {
                  // Two null views give two empty fields, so the whole line is a single comma.
                  out.text(std::string_view());
                  out.text(std::string_view());
              }),
              QByteArray(",\n"));
}

TEST(CsvWriter, JoinsFieldsWithSingleCommasAndEndsEachLine) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter out(buffer, QStringLiteral("test.csv"));
    out.text(std::string_view("a"));
    // An empty text field still holds its place between the commas, which gives the double comma
    // in a,,3.
    out.text(std::string_view(""));
    out.number(std::int64_t{3});
    out.endLine();
    out.text(std::string_view("b"));
    out.endLine();
    out.flush();
    EXPECT_EQ(buffer.data(), QByteArray("a,,3\nb\n"));
}

TEST(CsvWriter, AlwaysQuotedFieldsDoubleInnerQuotes) {
    EXPECT_EQ(line([](CsvWriter& out) {
                  // quoted wraps the field even when it is empty, giving "" where text would write
                  // nothing.
                  out.quoted("");
                  out.quoted("Cork, \"Ireland\"");
              }),
              QByteArray("\"\",\"Cork, \"\"Ireland\"\"\"\n"));
}

TEST(CsvWriter, WritesNumbersWithOneDecimalAndPlainIntegers) {
    struct Case {
        double value;
        const char* written;
    };
    // Correctly rounded from the stored binary value; exact halves go to even.
    const Case doubles[] = {{7.26, "7.3"}, {12.345, "12.3"}, {40, "40.0"},
                            {0.25, "0.2"}, {0.05, "0.1"},    {0.0125 * 3720 * 2, "93.0"},
                            {0, "0.0"},    {-3.75, "-3.8"},  {1234567.891, "1234567.9"}};
    // Examples: 12.345 is stored slightly below 12.345 and reads 12.3. 0.05 is stored slightly
    // above and reads 0.1. -3.75 is an exact half and goes to the even -3.8.
    for (const Case& c : doubles)
        EXPECT_EQ(line([&](CsvWriter& out) { out.number(c.value); }), QByteArray(c.written) + "\n")
            << c.value;
    EXPECT_EQ(line([](CsvWriter& out) { out.number(std::int64_t{-42}); }), QByteArray("-42\n"));
    // The lowest int64 has no positive counterpart, so writing it cannot rely on negating the
    // value.
    EXPECT_EQ(line([](CsvWriter& out) { out.number(std::numeric_limits<std::int64_t>::min()); }),
              QByteArray("-9223372036854775808\n"));
    EXPECT_EQ(line([](CsvWriter& out) { out.number(std::int64_t{12345678}); }),
              QByteArray("12345678\n"));
}

// The fast path for centimorgan values must give printf's text for every double, near halves
// (x.x5 written in decimal, exact binary halves) and far from them.
TEST(CsvWriter, TenthsMatchPrintfEverywhere) {
    // A fixed seed makes the 400,000 generated values the same on every run, so a failure can be
    // repeated.
    std::mt19937_64 random(20261212);
    std::vector<double> values = {0.05,
                                  0.15,
                                  0.25,
                                  0.35,
                                  0.45,
                                  2.5 / 10,
                                  1.25,
                                  -0.05,
                                  -0.0,
                                  0.0,
                                  -0.04,
                                  9.95,
                                  99.95,
                                  1e13 + 0.05,
                                  1e14,
                                  1e15 + 0.3,
                                  1e300,
                                  4.9406564584124654e-324,
                                  -1e-300,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 200000; ++i) {
        // The draw minus 1000000 is divided by 1, 10, 100 or 1000; for example, a draw of 1012345
        // with divisor 1000 gives 12.345.
        const int decimals = static_cast<int>(random() % 4);
        const double scale[] = {1, 10, 100, 1000};
        // Decimal values with up to three places, many of them on a written half (..5).
        values.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) /
            scale[decimals]);
        // Any bit pattern.
        const std::uint64_t bits = random();
        // Reinterpreting 64 random bits can land on subnormals, huge values, infinities and NaNs
        // of either sign.
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    // formatTenths writes into ours, and its result marks how much of ours is kept. theirs is
    // large because "%.1f" of 1e300 writes over 300 digits.
    char ours[CsvWriter::MaxNumberLength];
    char theirs[512];
    for (const double value : values) {
        const std::string written(ours, CsvWriter::formatTenths(ours, value));
        std::snprintf(theirs, sizeof theirs, "%.1f", value);
#ifdef _WIN32
        // The files are the same on every platform: a NaN keeps its sign, as the GNU C library
        // prints it; Windows' C library leaves the sign out.
        if (std::isnan(value))
            std::snprintf(theirs, sizeof theirs, "%s", std::signbit(value) ? "-nan" : "nan");
#endif
        // The check stops at the first mismatch, and hexfloat prints the exact bits of a value
        // that decimal output could hide.
        ASSERT_EQ(written, std::string(theirs)) << std::hexfloat << value;
    }
}

TEST(CsvWriter, ReportsADeviceThatStopsTakingBytes) {
    // There is room for 10 of the 16 field bytes. The failure must come out of flush as a
    // FileError that carries both the file name and the device's message.
    FailingDevice device(10);
    CsvWriter out(device, QStringLiteral("FTDNA_Segments.csv"));
    out.text(std::string_view("0123456789abcdef"));
    out.endLine();
    try {
        out.flush();
        FAIL() << "a refused write must not pass silently";
    } catch (const kinloom::FileError& error) {
        EXPECT_NE(std::string(error.what()).find("FTDNA_Segments.csv"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos);
    }
    // The ten bytes taken before the refusal stay on the device.
    EXPECT_EQ(device.written, QByteArray("0123456789"));
}

TEST(CsvWriter, FlushesLargeOutputInPiecesAndLosesNothing) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter out(buffer, QStringLiteral("big.csv"));
    const int lines = 200000; // well past the buffer's flush threshold
    for (int i = 0; i < lines; ++i) {
        out.number(std::int64_t{i});
        out.text(std::string_view("x"));
        out.endLine();
    }
    out.flush();
    // Splitting on LF leaves an empty piece after the last newline, hence lines + 1.
    const QList<QByteArray> written = buffer.data().split('\n');
    ASSERT_EQ(written.size(), lines + 1);
    EXPECT_EQ(written[0], QByteArray("0,x"));
    EXPECT_EQ(written[lines - 1], QByteArray("199999,x"));
}

} // namespace
