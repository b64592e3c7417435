// Binds the input as one value of each storage class in a one-row query and reads it back through
// RowSet, checking the conversions the exports rely on against SQLite's own reading of the same
// value: text as SQLite renders it (UTF-8 passed through, U+FFFD where a character is needed),
// integers and doubles exactly as SQLite converts them, booleans by the "true"-or-non-zero rule,
// and columns found by name ignoring ASCII letter case, the first of two equal names winning.
#include "FuzzCheck.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/RowSet.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

using namespace kinloom;

enum class Stored { Text, Blob, Integer, Real, Null };

sqlite3* database = nullptr;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// Binds the value as ?1 of a statement; the same call for the RowSet and for the reference.
void bindValue(sqlite3_stmt* stmt, Stored kind, const std::string& bytes) {
    int rc = SQLITE_OK;
    switch (kind) {
    case Stored::Text:
        rc = sqlite3_bind_text(stmt, 1, bytes.data(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    case Stored::Blob:
        rc = sqlite3_bind_blob(stmt, 1, bytes.data(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    case Stored::Integer: {
        std::int64_t value = 0;
        std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
        rc = sqlite3_bind_int64(stmt, 1, value);
        break;
    }
    case Stored::Real: {
        std::uint64_t raw = 0;
        std::memcpy(&raw, bytes.data(), std::min(bytes.size(), sizeof raw));
        rc = sqlite3_bind_double(stmt, 1, std::bit_cast<double>(raw));
        break;
    }
    case Stored::Null:
        break;
    }
    FUZZ_CHECK(rc == SQLITE_OK);
}

std::string asciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + '"';
}

bool sameDouble(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

// "1850s" reads 1850, " -12 Mar" reads -12: blanks, a sign, then up to 18 digits (which cannot
// overflow) and no digit, decimal point or exponent after them. Other shapes answer nothing.
std::optional<std::int64_t> plainLeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const std::size_t first = pos;
    std::int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - first < 18)
        value = value * 10 + (text[pos++] - '0');
    if (pos == first || pos - first == 18) return std::nullopt;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == 'e' || text[pos] == 'E'))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Connection opens without SQLITE_OPEN_CREATE; a memory database needs no file.
    static Connection connection(QStringLiteral(":memory:"));
    database = connection.handle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto kind = static_cast<Stored>(input.ConsumeIntegralInRange<int>(0, 4));
    std::string name = input.ConsumeRandomLengthString(24);
    std::erase(name, '\0'); // a column name is a C string to SQLite
    if (name.empty()) name = "Value";
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    // The value twice under the same name in other letter case: the first column must win.
    const std::string sql = "select ?1 as " + quotedIdentifier(name) + ", 0 as " +
                            quotedIdentifier(asciiUpper(name)) + ", ?1 as other";
    std::optional<RowSet> rows;
    try {
        Statement statement(database, sql);
        bindValue(statement.handle(), kind, bytes);
        rows.emplace(std::move(statement));
    } catch (const DatabaseError&) {
        return 0; // a name SQLite will not take as an identifier; not what is tested here
    }

    std::unique_ptr<sqlite3_stmt, StatementFinalizer> reference;
    {
        sqlite3_stmt* raw = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(database, "select ?1", -1, &raw, nullptr) == SQLITE_OK);
        reference.reset(raw);
    }
    bindValue(reference.get(), kind, bytes);
    FUZZ_CHECK(sqlite3_step(reference.get()) == SQLITE_ROW);
    sqlite3_stmt* ref = reference.get();
    const int type = sqlite3_column_type(ref, 0);
    const auto* refText = reinterpret_cast<const char*>(sqlite3_column_text(ref, 0));
    const std::string rendered =
        refText ? std::string(refText, static_cast<std::size_t>(sqlite3_column_bytes(ref, 0)))
                : std::string();
    const std::int64_t refInt = sqlite3_column_int64(ref, 0);
    const double refReal = sqlite3_column_double(ref, 0);

    // Columns: found ignoring ASCII case; the first of two equal names; a missing name throws.
    FUZZ_CHECK(!rows->afterLastRow());
    const int column = rows->column(name);
    FUZZ_CHECK(column == 0);
    FUZZ_CHECK(rows->column(asciiUpper(name)) == 0);
    if (asciiUpper(name) != "OTHER") FUZZ_CHECK(rows->column("OTHER") == 2);
    FUZZ_CHECK(!rows->hasColumn(name + "\x01"));
    bool threw = false;
    try {
        rows->column(name + "\x01");
    } catch (const MissingColumnError&) {
        threw = true;
    }
    FUZZ_CHECK(threw);

    // Text: the bytes as stored (a number as SQLite renders it), NULL as empty.
    FUZZ_CHECK(rows->bytes(column) == rendered);
    if (kind == Stored::Text || kind == Stored::Blob) FUZZ_CHECK(rendered == bytes);
    if (kind == Stored::Null) FUZZ_CHECK(rendered.empty() && type == SQLITE_NULL);
    const QString text = rows->text(column);
    FUZZ_CHECK(text == QString::fromUtf8(rendered.data(), static_cast<qsizetype>(rendered.size())));
    if (QString::fromUtf8(rendered.data(), static_cast<qsizetype>(rendered.size())).toUtf8() ==
        QByteArray::fromStdString(rendered))
        FUZZ_CHECK(text.toUtf8() == QByteArray::fromStdString(rendered));

    // Integers and doubles: SQLite's own conversions; a real is truncated toward zero, a text
    // reads its leading number, anything else reads 0.
    const std::int64_t integer = rows->int64(column);
    const double real = rows->real(column);
    FUZZ_CHECK(integer == refInt);
    FUZZ_CHECK(sameDouble(real, refReal));
    if (type == SQLITE_NULL) FUZZ_CHECK(integer == 0 && real == 0.0);
    if (type == SQLITE_FLOAT && std::fabs(refReal) < 9.2e18)
        FUZZ_CHECK(integer == static_cast<std::int64_t>(std::trunc(refReal)));
    if (type == SQLITE_TEXT) {
        if (const auto leading = plainLeadingNumber(rendered)) FUZZ_CHECK(integer == *leading);
        if (!rendered.empty() && ((rendered[0] >= 'A' && rendered[0] <= 'Z') ||
                                  (rendered[0] >= 'a' && rendered[0] <= 'z')))
            FUZZ_CHECK(integer == 0 && real == 0.0);
    }

    // Booleans: NULL false, numbers true when not 0, texts true when "true" (trimmed, any case)
    // or a number that is not 0; everything else false.
    bool expected = false;
    if (type == SQLITE_INTEGER) expected = refInt != 0;
    if (type == SQLITE_FLOAT) expected = refReal != 0.0;
    if (type == SQLITE_TEXT)
        expected = QString::fromUtf8(rendered.data(), static_cast<qsizetype>(rendered.size()))
                           .trimmed()
                           .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                   refReal != 0.0;
    FUZZ_CHECK(rows->boolean(column) == expected);
    FUZZ_CHECK(rows->boolean(2) == expected);

    // Reads in another order give the same values, and the row set ends after its one row.
    FUZZ_CHECK(rows->int64(2) == refInt && sameDouble(rows->real(2), refReal));
    FUZZ_CHECK(rows->bytes(2) == rendered);
    FUZZ_CHECK(rows->int64(1) == 0 && !rows->boolean(1));
    rows->moveNext();
    FUZZ_CHECK(rows->afterLastRow());
    rows->close();
    FUZZ_CHECK(rows->afterLastRow());
    return 0;
}
