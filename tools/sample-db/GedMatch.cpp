// GedMatch: GM_Kit, GM_Match, GM_Segment and GM_ICW, keyed by kit numbers ("A123456").
#include "Generators.h"

#include <array>

namespace kinloom::sampledb {

namespace {
// Stream id for Context::stream, giving this service draws of its own.
constexpr std::uint64_t kStream = 0x6ED3A7C4;
// GM_Kit rows per unit of scale besides the two testers.
constexpr std::int64_t kKitsPerScale = 60;

// Each serial owns a band of seven numbers. For example, serial 10 gives 100070 to 100076 after a
// random letter, so different serials never share digits.
std::string kitNumber(Random& random, std::int64_t serial) {
    static constexpr std::array<std::string_view, 6> kLetters{"A", "T", "M", "H", "W", "Z"};
    return std::string(random.pick(kLetters)) + pad(100000 + serial * 7 + random.between(0, 6), 6);
}

// Writes one GM_Kit row, with its calls in the column order of the GM_Kit list. `index` feeds
// awkwardOr, so the two testers and the first pool kits take the awkward names.
void kit(Inserter& insert, Random& random, std::int64_t index, const std::string& number) {
    const bool female = random.chance(520);
    const std::string name = personName(random, female);
    insert.text(number).text(awkwardOr(random, index, vocab::awkwardNames(), name));
    insert.text(random.chance(30) ? "U" : female ? "F" : "M").integer(random.between(0, 99999));
    insert.text(random.chance(200) ? Text("*" + name) : Text());
    insert.text(random.chance(50) ? Text() : Text(email(random, name)));
    insert.text(random.chance(300) ? numbered("I", random.between(1, 9999)) : "");
    insert.text(random.chance(20) ? Text("H1a, \"K\"")
                                  : Text(std::string(random.pick(vocab::mtHaplogroups()))));
    insert.text(female ? Text() : Text(std::string(random.pick(vocab::yHaplogroups()))));
    insert.integer(random.between(0, 500)).integer(random.between(0, 90000)).integer(0);
    insert.integer(random.between(1, 4));
    static constexpr std::array<std::string_view, 5> kSources{"23andMe", "Ancestry", "FTDNA",
                                                              "MyHeritage", "LivingDNA"};
    insert.text(random.pick(kSources)).row();
}
} // namespace

void generateGedMatch(Context& c) {
    Random random = c.stream(kStream);
    Inserter kits(c.db, "GM_Kit",
                  {"kit_num", "name", "sex", "WTId", "WTNameID", "email", "id_ged", "mtHaplo",
                   "YHaplo", "familyID", "gedID", "k2", "kittype", "Source"});
    // The testers use serials 1 and 2, and the pool starts at serial 10, so pool kits never share
    // digits with the testers.
    const std::array<std::string, 2> testers{kitNumber(random, 1), kitNumber(random, 2)};
    // The testers' own kits, with matches, and kits of matches, which have none of their own.
    kit(kits, random, 0, testers[0]);
    kit(kits, random, 1, testers[1]);
    std::vector<std::string> pool;
    // The pool holds four kits per match. Only every third pool kit, up to the GM_Kit row count,
    // gets a row. For example, scale 1 writes 60 of 800, so most kitb values below have no kit
    // row.
    for (std::int64_t i = 0; i < 4 * c.perScale(rows::GedMatchMatches); ++i)
        pool.push_back(kitNumber(random, i + 10));
    for (std::int64_t i = 0; i < c.perScale(kKitsPerScale); ++i)
        kit(kits, random, i + 2, pool[static_cast<std::size_t>(i * 3)]);

    Inserter match(
        c.db, "GM_Match",
        {"kita", "kitb", "largest", "x_largest", "x_shared", "shared", "gen", "matchdate"});
    for (std::int64_t i = 0; i < c.perScale(rows::GedMatchMatches); ++i) {
        const Decimal shared = decimal(random, 20, random.chance(30) ? 1800 : 160, 1);
        const bool x = random.chance(200);
        // kita alternates between the two testers, and kitb is any pool kit.
        match.text(testers[static_cast<std::size_t>(i % 2)]).text(pool[random.below(pool.size())]);
        // The largest segment is capped near half the shared total, as in the FTDNA matches.
        match.real(decimal(random, 7, static_cast<std::int64_t>(shared.value) / 2 + 8, 1).value);
        // The X columns stay 0.0 unless the match is marked as sharing X.
        match.real(x ? decimal(random, 7, 30, 1).value : 0.0)
            .real(x ? decimal(random, 7, 60, 1).value : 0.0);
        match.real(shared.value).real(decimal(random, 2, 6, 1).value).integer(unixTime(random));
        match.row();
    }

    Inserter segment_(c.db, "GM_Segment",
                      {"kita", "kitb", "chromosome", "cm", "p1", "p2", "snps", "created_date"});
    for (std::int64_t i = 0; i < c.perScale(rows::GedMatchSegments); ++i) {
        Segment s = segment(random);
        // The second segment row is forced onto chromosome 0, so the value is present at any
        // scale.
        if (i == 1) s.chromosome = 0;
        segment_.text(testers[static_cast<std::size_t>(i % 2)])
            .text(pool[random.below(pool.size())]);
        segment_.integer(s.chromosome).real(s.cm).integer(s.start).integer(s.end).integer(s.snps);
        segment_.text(timestamp(random)).row();
    }

    Inserter icw(c.db, "GM_ICW", {"kita", "kitb", "totalCM"});
    for (std::int64_t i = 0; i < c.perScale(rows::GedMatchIcws); ++i) {
        std::string b = pool[random.below(pool.size())];
        // Rows 1, 2 and 3 carry a quoted kit, an apostrophe and a null totalCM. Both kits in every
        // ICW row come from the pool, never from the testers.
        if (i == 1) b = "\"" + b + "\"";
        if (i == 2) b = "O'" + b;
        icw.text(pool[random.below(pool.size())]).text(b);
        if (i == 3)
            icw.null();
        else
            icw.real(decimal(random, 7, 140, 1).value);
        icw.row();
    }
}

} // namespace kinloom::sampledb
