#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kinloom {

// A prepared statement, finalized when the object goes away. Column reads follow SQLite's own
// conversions: NULL reads as empty text, 0 or 0.0; a text reads its leading number.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql); // throws DatabaseError
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;

    // Advances to the next row: true when a row is available, false when done.
    bool step();
    void reset();
    void bindText(int index, std::string_view utf8); // index starts at 1; the text is copied
    // Binds without a copy: the text must stay valid until reset(), which releases it.
    void bindTextUntilReset(int index, std::string_view utf8);
    void bindInt64(int index, std::int64_t value);
    void bindBlob(int index, std::string_view bytes); // the bytes are copied

    int columnCount() const;
    std::string_view columnName(int column) const;
    bool isNull(int column) const;
    // The bytes SQLite renders for the value (UTF-8 as stored, not validated); valid until the
    // next step, reset or read of the same column in another type.
    std::string_view bytes(int column) const;
    // The bytes of bytes(), with one call less, in a UTF-8 database (in another, a BLOB would be
    // read as text of that encoding). Afterwards a BLOB may report itself as TEXT, so the column
    // must not be read again in another way.
    std::string_view bytesReadOnce(int column) const;
    bool isText(int column) const;   // stored as TEXT (not a BLOB, number or NULL)
    bool isNumber(int column) const; // stored as INTEGER or REAL
    QString text(int column) const;  // invalid UTF-8 becomes U+FFFD
    std::int64_t int64(int column) const;
    double real(int column) const;
    bool boolean(int column) const;

    sqlite3_stmt* handle() const { return stmt_.get(); }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
    sqlite3* db_ = nullptr;
};

} // namespace kinloom
