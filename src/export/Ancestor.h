#pragma once

#include "export/CsvWriter.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinloom {
class Statement;
}

namespace kinloom::exports {

// Where a person row's fields are found in the result of a "Select *" on a person table
// (KLIndividual, MH_Ancestors). Resolved once per prepared statement; a missing column throws
// MissingColumnError.
struct PersonColumns {
    PersonColumns() = default;
    explicit PersonColumns(const Statement& statement);

    int given = -1;
    int surname = -1;
    int birthdate = -1;
    int deathdate = -1;
    int birthplace = -1;
    int deathplace = -1;
    int fatherId = -1;
    int motherId = -1;
};

// The fields of a person row that a tree line and the walk read, as SQLite renders them as text.
struct PersonFields {
    std::string_view given;
    std::string_view surname;
    std::string_view birthdate;
    std::string_view deathdate;
    std::string_view birthplace;
    std::string_view deathplace;
    std::string_view fatherId;
    std::string_view motherId;
};

// One line of a Trees file: the match's key, the ahnentafel number and the person. Texts hold
// UTF-8 bytes, written as they stand; the two places are always written in double quotes. The
// walked trees write the same fields from a PersonRecord.
class Ancestor {
public:
    void toCSV(CsvWriter& out) const;
    QString toHeader() const;

    std::string RelativeKey;
    std::int64_t Seq = 0;
    std::string Name;
    std::string GivenName;
    std::string Surname;
    std::int64_t BirthYear = 0;
    std::string BirthPlace;
    std::int64_t DeathYear = 0;
    std::string DeathPlace;
};

// The year of a date: the part after its last blank, read as a whole number (leading white space,
// a sign, then the leading digits; SQLite's reading of a text as an integer). A date without a
// number there, or ending in a blank, gives 0.
std::int64_t yearOf(std::string_view date);

// The whole number at the start of a text as SQLite reads it; out-of-range values are clamped.
std::int64_t leadingInteger(std::string_view text);

// True when nothing but white space is left once both ends are trimmed.
bool isBlank(std::string_view text);

// The name that marks a person whose details are withheld, compared ignoring letter case.
bool isPrivateName(std::string_view name);

// The given name without the "<Private>" marks.
void assignGivenName(std::string& field, std::string_view stored);

} // namespace kinloom::exports
