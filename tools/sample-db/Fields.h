#pragma once

#include "Random.h"
#include "SqliteWriter.h"
#include "Vocabulary.h"

#include <cstdint>
#include <string>

namespace kinloom::sampledb {

class Database;

// What every part of the generator shares: the database, the scale and its own random stream.
struct Context {
    Database& db;
    int scale;
    std::uint64_t seed;

    // An independent stream per part, so that changing one service's data leaves the others as
    // they were.
    Random stream(std::uint64_t part) const {
        return Random(seed ^ (part * 0xD1B54A32D192ED03ull));
    }
    std::int64_t perScale(std::int64_t rows) const { return rows * scale; }
};

// Value makers shared by the services.
std::string guid(Random& random);      // "0F3A...-....-....-....-............"
std::string timestamp(Random& random); // "2023-05-14 10:22:33"
std::string isoDate(Random& random);   // "2023-05-14"
std::int64_t unixTime(Random& random); // seconds, 2019 to 2024
// A decimal drawn as a whole number of its smallest step, as text ("45.67") and as the double
// of the same value, for tables that store a number both ways.
struct Decimal {
    std::string text;
    double value;
};
Decimal decimal(Random& random, std::int64_t lo, std::int64_t hi, int decimals);
std::string pad(std::int64_t value, int width); // zero-padded decimal
std::string givenName(Random& random, bool female);
std::string surname(Random& random);
std::string personName(Random& random, bool female);
std::string email(Random& random, const std::string& name);
std::string surnameList(Random& random);
std::string place(Random& random);
// A date as family trees hold them: "12 Mar 1850", "1850", "abt 1850", "1850-03-12", "" ...
Text treeDate(Random& random, int year);

// Row `index` of a table takes awkward[index] while the list lasts, so that every awkward value
// is in every table at any scale; later rows take an awkward value now and then.
Text awkwardOr(Random& random, std::int64_t index, vocab::Words awkward, std::string normal,
               unsigned perMille = 10);

// One shared DNA segment.
struct Segment {
    int chromosome; // 1 to 22, 23 for X; 0 now and then, as in real downloads
    std::int64_t start;
    std::int64_t end;
    double cm;
    std::int64_t snps;
};
Segment segment(Random& random);

// A prefix followed by a number, "I512". Built by appending: GCC 12 warns (-Wrestrict, a known
// false alarm) on "literal" + std::to_string(...) once inlined.
inline std::string numbered(const char* prefix, long long number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

} // namespace kinloom::sampledb
