/*
 * Builds the random field values that the service generators share: zero-padded numbers, GUIDs,
 * dates and timestamps, decimals in two forms, names and e-mail addresses, family-tree date
 * strings, awkward-value picks and DNA segments. Each maker takes its randomness from the Random
 * passed in, so the number and order of draws inside a maker decide what every later caller on the
 * same stream receives. Several makers build on others. timestamp extends isoDate, personName
 * joins givenName and surname, and email derives its user part from a name through lowerAscii.
 */
#include "Fields.h"

#include <array>

namespace kinloom::sampledb {

namespace {
// Indexed by treeDate with below(12), one entry per draw.
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Chromosome lengths in kilobases (1 to 22, then X).
constexpr std::array<std::int64_t, 23> kChromosomeKb{
    249250, 243199, 198022, 191154, 180915, 171115, 159138, 146364, 141213, 135534, 135006, 133851,
    115169, 107349, 102531, 90354,  81195,  78077,  59128,  63025,  48129,  51304,  155270};

// Keeps ASCII letters (lower-cased), turns spaces into dots and drops everything else, including
// digits, apostrophes and non-ASCII bytes. For example, "Ann O'Neil" gives "ann.oneil", and a name
// written wholly in another script gives "".
std::string lowerAscii(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            out += c;
        else if (c == ' ')
            out += '.';
    }
    return out;
}
} // namespace

// Pads only on the left and never truncates, so pad(7, 2) gives "07" and pad(123, 2) gives "123".
std::string pad(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// Five separately drawn hex groups of 8, 4, 4, 4 and 12 digits, joined by dashes.
std::string guid(Random& random) {
    return random.hex(8, true) + '-' + random.hex(4, true) + '-' + random.hex(4, true) + '-' +
           random.hex(4, true) + '-' + random.hex(12, true);
}

// Days stop at 28, so any month and year drawn together form a real calendar date without
// month-length checks.
std::string isoDate(Random& random) {
    return std::to_string(random.between(2019, 2024)) + '-' + pad(random.between(1, 12), 2) + '-' +
           pad(random.between(1, 28), 2);
}

// The date is drawn first, then the hour, minute and second, so this call takes more draws from
// the stream than isoDate alone.
std::string timestamp(Random& random) {
    return isoDate(random) + ' ' + pad(random.between(0, 23), 2) + ':' +
           pad(random.between(0, 59), 2) + ':' + pad(random.between(0, 59), 2);
}

std::int64_t unixTime(Random& random) {
    return random.between(1546300800, 1735603200);
}

// unit is 10^decimals, and the draw picks a whole number of that smallest step. The text is built
// by integer division, so it carries no floating-point rounding. For example, with decimals 2 and
// a draw of 4567, text is "45.67" and value is 45.67. With decimals 0, the text is the plain
// integer.
Decimal decimal(Random& random, std::int64_t lo, std::int64_t hi, int decimals) {
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const std::int64_t value = random.between(lo * unit, hi * unit);
    const double real = static_cast<double>(value) / static_cast<double>(unit);
    if (decimals == 0) return {std::to_string(value), real};
    // Padding the remainder to `decimals` digits makes 4507 come out as "45.07" rather than
    // "45.7".
    return {std::to_string(value / unit) + '.' + pad(value % unit, decimals), real};
}

std::string givenName(Random& random, bool female) {
    return std::string(random.pick(female ? vocab::femaleGiven() : vocab::maleGiven()));
}

std::string surname(Random& random) {
    return std::string(random.pick(vocab::surnames()));
}

std::string personName(Random& random, bool female) {
    return givenName(random, female) + ' ' + surname(random);
}

std::string email(Random& random, const std::string& name) {
    std::string user = lowerAscii(name);
    // A name that lowerAscii empties, or one that starts with a space, would give an empty local
    // part or one that starts with a dot. The "user" prefix prevents both cases.
    if (user.empty() || user.front() == '.') user = "user" + user;
    static constexpr std::array<std::string_view, 4> kDomains{"example.com", "example.org",
                                                              "mail.example.net", "example.ie"};
    // The number below 100 lets the same name yield different addresses.
    return user + std::to_string(random.below(100)) + '@' +
           std::string(random.pick(std::span(kDomains)));
}

std::string surnameList(Random& random) {
    std::string list;
    // The surnames are joined with ", " between them and nothing after the last one.
    const auto count = random.between(1, 5);
    for (std::int64_t i = 0; i < count; ++i) {
        if (i) list += ", ";
        list += surname(random);
    }
    return list;
}

std::string place(Random& random) {
    return std::string(random.pick(vocab::places()));
}

// Day and month are drawn before the roll whether the chosen form uses them or not. The roll then
// picks a form by cumulative thresholds. Out of 100: 45 are "day month year", 20 are year only, 7
// "abt", 6 ISO, 5 month and year, 3 "bef.", 2 "ABT", 1 a trailing blank, 1 a decade such as
// "1850s", 7 an empty string and 3 no value at all.
Text treeDate(Random& random, int year) {
    const std::string y = std::to_string(year);
    const std::string day = std::to_string(random.between(1, 28));
    const std::string month(kMonths[random.below(12)]);
    const auto form = random.below(100);
    if (form < 45) return day + ' ' + month + ' ' + y;
    if (form < 65) return y;
    if (form < 72) return "abt " + y;
    if (form < 78)
        return y + '-' + pad(random.between(1, 12), 2) + '-' + pad(random.between(1, 28), 2);
    if (form < 83) return month + ' ' + y;
    if (form < 86) return "bef. " + y;
    if (form < 88) return "ABT " + y;
    if (form < 89) return y + ' '; // a trailing blank: the last part is empty
    if (form < 90) return y + "s";
    // An empty string and std::nullopt are kept distinct, as a blank field and a missing one.
    if (form < 97) return std::string();
    return std::nullopt;
}

// `normal` is built by the caller before this call, so its draws happen on every row even when an
// awkward value is returned.
Text awkwardOr(Random& random, std::int64_t index, vocab::Words awkward, std::string normal,
               unsigned perMille) {
    if (index >= 0 && index < static_cast<std::int64_t>(awkward.size()))
        return std::string(awkward[static_cast<std::size_t>(index)]);
    // Rows inside the awkward list consume no draws here. Only later rows call chance and, on a
    // hit, pick.
    if (random.chance(perMille)) return std::string(random.pick(awkward));
    return normal;
}

Segment segment(Random& random) {
    Segment s{};
    // From 1000, rolls 0 to 2 give chromosome 0, rolls 3 to 49 give 23 (X), and the rest give an
    // autosome.
    const auto roll = random.below(1000);
    if (roll < 3)
        s.chromosome = 0;
    else if (roll < 50)
        s.chromosome = 23;
    else
        s.chromosome = static_cast<int>(random.between(1, 22));
    // Chromosome 0 borrows chromosome 1's length at index 0, and 23 maps to index 22, the X entry.
    const std::int64_t chromosomeBp =
        kChromosomeKb[static_cast<std::size_t>(s.chromosome == 0 ? 0 : s.chromosome - 1)] * 1000;
    // Most shared segments are short; a few are long.
    std::int64_t lengthBp = random.between(600'000, 12'000'000);
    if (random.chance(150)) lengthBp += random.between(5'000'000, 60'000'000);
    // Capping keeps at least 100,000 bp of slack, so the start range below, from 50,000 up to
    // chromosomeBp - lengthBp, is never empty.
    if (lengthBp > chromosomeBp - 100'000) lengthBp = chromosomeBp - 100'000;
    s.start = random.between(50'000, chromosomeBp - lengthBp);
    s.end = s.start + lengthBp;
    // Roughly one centimorgan per megabase, give or take, with five decimals.
    const std::int64_t cmUnits = lengthBp / 10 * random.between(700, 1400) / 1000;
    s.cm = static_cast<double>(cmUnits) / 100000.0;
    // One SNP per 180 to 420 base pairs of the segment.
    s.snps = lengthBp / random.between(180, 420);
    return s;
}

} // namespace kinloom::sampledb
