// MyHeritage: MH_Match, MH_Chromo, MH_ICW and the match trees in MH_Ancestors.
#include "Generators.h"
#include "Pedigree.h"

#include <array>

namespace kinloom::sampledb {

namespace {

// Passed to c.stream to get the random stream that every draw in this file comes from.
constexpr std::uint64_t kStream = 0x3E817A6E;
constexpr std::string_view kPrefix = "https://www.myheritage.com/pedigree-tree-";

std::string mhId(Random& random) {
    // Used for testers, match guids and match ids alike; each call draws a fresh guid from the
    // stream.
    return "D-" + guid(random);
}

// The pedigree link of a match as the site gives it: the base person's 17-character id after the
// prefix, then more. Some links differ in ways the export has to cope with.
std::string personUrl(Random& random, std::int64_t tree, const std::string& id) {
    // The suffix is drawn even for form 6, which discards it.
    static constexpr std::array<std::string_view, 4> kSuffixes{"", "-1", "?lang=EN", "/dna"};
    const std::string suffix(random.pick(kSuffixes));
    // The first trees take one form each, so that even a small sample has all of them.
    static constexpr std::array<int, 100> kForms = [] {
        std::array<int, 100> forms{};
        for (int i = 94; i < 100; ++i)
            forms[static_cast<std::size_t>(i)] = i - 93;
        return forms;
    }();
    // Trees 0 to 6 take forms 0 (the plain one) to 6 in turn. From tree 7 on, the form is drawn: a
    // draw of 97 gives form 4, the leading blank.
    const int form = tree < 7 ? static_cast<int>(tree) : kForms[random.below(100)];
    switch (form) {
    case 1:
        return "HTTPS://WWW.MYHERITAGE.COM/PEDIGREE-TREE-" + id + suffix;
    case 2:
        return id + suffix; // stored without the prefix
    case 3:
        return "https://www.MyHeritage.com/Pedigree-Tree-" + id + suffix;
    case 4:
        return " " + std::string(kPrefix) + id + suffix; // a blank before it stays
    case 5:
        return "http://www.myheritage.com/pedigree-tree-" + id + suffix; // another origin
    case 6:
        // Form 6 gives an empty link even though the match has a tree.
        return std::string();
    default:
        return std::string(kPrefix) + id + suffix;
    }
}

void ancestors(Inserter& insert, Random& random, std::int64_t tree, const std::string& matchId,
               const std::vector<TreePerson>& persons) {
    // chance counts per mille, so about 4 trees in 100 write their rows with the base person last.
    const bool reversed = random.chance(40);
    for (std::size_t k = 0; k < persons.size(); ++k) {
        const TreePerson& p = persons[reversed ? persons.size() - 1 - k : k];
        insert.integer(tree).text(matchId).text(p.surname).text(p.given);
        insert.text(p.birthdate).text(p.deathdate).text(p.birthplace).text(p.deathplace);
        insert.text(std::to_string(p.number)).text(p.personId).text(p.fatherId).text(p.motherId);
        // dnaLink is "1" only for the base person, number 1, and empty for every ancestor.
        insert.text(p.female ? "F" : "M").text(p.number == 1 ? "1" : "").row();
    }
}

} // namespace

// Writes the matches first, then segment and ICW rows that draw on the guids and match ids
// collected here, so the match loop must run before them.
void generateMyHeritage(Context& c) {
    Random random = c.stream(kStream);
    // Match i belongs to testers[i % 2]; its kitId, 1 + i % 2, and its segment rows follow the
    // same parity.
    const std::array<std::string, 2> testers{mhId(random), mhId(random)};
    const std::int64_t count = c.perScale(rows::MatchesPerService);
    // A match owns a tree when i % every == 11. With every at 100, for example, matches 11, 111
    // and 211 have trees.
    const std::int64_t every = rows::MatchesPerService / rows::TreesPerService;

    Inserter match(c.db, "MH_Match", {"kitId",           "guid",           "name",
                                      "first_name",      "last_name",      "age",
                                      "birth_place",     "gender",         "country",
                                      "creatorid",       "contact",        "manager",
                                      "contact_manager", "status",         "estimated_relationship",
                                      "totalCM",         "percent_shared", "num_segments",
                                      "largestCM",       "has_tree",       "tree_size",
                                      "tree_url",        "person_url",     "smart_matches",
                                      "shared_surnames", "surnames",       "notes",
                                      "CreatedDate",     "icwRunDate",     "icwcMlow",
                                      "triagRunDate",    "treeRunDate",    "chromoRunDate",
                                      "gmUploadDate",    "testid",         "matchid",
                                      "GF_Sync"});
    Inserter person(c.db, "MH_Ancestors",
                    {"TreeId", "matchid", "surname", "given", "birthdate", "deathdate",
                     "birthplace", "deathplace", "relid", "personId", "fatherId", "motherId",
                     "gender", "dnaLink"});

    std::vector<std::string> guids, matchIds;
    guids.reserve(static_cast<std::size_t>(count));
    matchIds.reserve(static_cast<std::size_t>(count));
    std::int64_t trees = 0;
    // Runs across all trees, so person ids, which join a site number and this counter, never
    // repeat from one tree to the next.
    std::int64_t nextPerson = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        guids.push_back(mhId(random));
        matchIds.push_back(mhId(random));
        // 520 per mille: about 52% of matches are female.
        const bool female = random.chance(520);
        const std::string first = givenName(random, female);
        const std::string last = surname(random);
        const Text name = awkwardOr(random, i, vocab::awkwardNames(), first + ' ' + last);
        // The manager is the match itself in 80% of rows; otherwise it is another person's name,
        // awkward or not.
        const Text manager = random.chance(800) ? name
                                                : awkwardOr(random, i - 14, vocab::awkwardNames(),
                                                            personName(random, random.chance(500)));
        // Total cM runs from 12 to 150 with one decimal, or up to 1500 for 3% of matches.
        const Decimal total = decimal(random, 12, random.chance(30) ? 1500 : 150, 1);
        const std::int64_t site = 1000000 + i;
        std::string url;
        std::vector<TreePerson> persons;
        const bool treeOwner = i % every == 11;
        if (treeOwner) {
            auto newId = [&] { return pad(site, 7) + '-' + pad(100000000 + nextPerson++, 9); };
            persons = pedigree(random, {}, newId);
            // Only the first tree owner gets makeAwkward's odd ids, names and parent loop.
            if (trees == 0) makeAwkward(persons);
            // personUrl sees trees before the increment, 0 for the first tree. ancestors below
            // gets it after, so that tree's TreeId is 1.
            url = personUrl(random, trees, persons.front().personId);
            ++trees;
        } else if (random.chance(250)) {
            url = std::string(kPrefix) + pad(site, 7) + "-000000001-1"; // tree not downloaded
        } else if (random.chance(60)) {
            url = "   ";
        }
        // Values must follow the MH_Match column list in order; row() rejects a row with more or
        // fewer.
        match.integer(1 + i % 2).text(guids.back()).text(name).text(first).text(last);
        match.text(random.chance(300) ? Text() : Text(std::to_string(random.between(2, 9)) + "0s"));
        match.text(place(random)).text(female ? "F" : "M").text(random.pick(vocab::countries()));
        match.text(std::to_string(random.between(100000, 999999))).text("");
        match.text(manager).text(random.chance(50) ? "Yes" : "").text("new");
        match.text(std::string(random.pick(vocab::relationshipRanges())));
        // percent_shared runs from 0.010 to 2.000 in thousandths.
        match.real(total.value).real(static_cast<double>(random.between(10, 2000)) / 1000.0);
        match.integer(random.between(1, 12)).real(decimal(random, 6, 60, 1).value);
        match.integer(treeOwner ? 1 : 0).integer(treeOwner ? random.between(30, 5000) : 0);
        match.text(treeOwner ? "https://www.myheritage.com/site-family-tree-" + pad(site, 7) : "");
        // A non-owner with no link stores NULL in 15% of rows and empty text otherwise, so both
        // forms of "no link" appear.
        match.text(!treeOwner && url.empty() && random.chance(150) ? Text() : Text(url));
        match.integer(random.between(0, 3)).text(random.chance(300) ? surnameList(random) : "");
        match.text(awkwardOr(random, i, vocab::awkwardSurnameLists(), surnameList(random)));
        match.text(awkwardOr(random, i, vocab::awkwardNotes(), ""));
        match.text(timestamp(random)).text(isoDate(random)).real(decimal(random, 6, 20, 0).value);
        match.text(isoDate(random)).text(isoDate(random)).text(isoDate(random)).text("");
        match.text(testers[static_cast<std::size_t>(i % 2)]).text(matchIds.back()).text("1");
        match.row();
        if (treeOwner && !persons.empty())
            ancestors(person, random, trees, matchIds.back(), persons);
    }

    Inserter chromo(c.db, "MH_Chromo",
                    {"guid", "guid1", "guid2", "chromosome", "cm", "start", "end", "snps",
                     "startrs", "endrs", "GF_Sync"});
    const std::int64_t segments = c.perScale(rows::SegmentsPerService);
    std::int64_t written = 0;
    // Walks the matches in order, wrapping back to the first, and gives each 1 to 7 segments until
    // the scaled segment count is reached; the last match may stop partway.
    for (std::size_t i = 0; written < segments; i = (i + 1) % guids.size()) {
        for (std::int64_t k = random.between(1, 7); k > 0 && written < segments; --k, ++written) {
            Segment s = segment(random);
            // The second segment written gets chromosome 0, a value outside the real chromosome
            // numbers.
            if (written == 1) s.chromosome = 0;
            // guid1 uses the same parity as the match row, so each segment pairs a match with its
            // own tester.
            chromo.text(guids[i]).text(testers[i % 2]).text(matchIds[i]).integer(s.chromosome);
            chromo.real(s.cm).integer(s.start).integer(s.end).integer(s.snps);
            chromo.text("rs" + std::to_string(random.between(1000, 99999999)));
            chromo.text("rs" + std::to_string(random.between(1000, 99999999))).text("1").row();
        }
    }

    Inserter icw(c.db, "MH_ICW",
                 {"id1", "id2", "totalCM", "percent_shared", "num_segments", "triTotalCM",
                  "triSegments", "GF_Sync"});
    for (std::int64_t i = 0; i < c.perScale(rows::MyHeritageIcws); ++i) {
        // Both ends are drawn independently from all match ids, so a pair may repeat or name the
        // same match twice.
        const std::string& a = matchIds[random.below(matchIds.size())];
        std::string b = matchIds[random.below(matchIds.size())];
        // Row 2 gets a double quote appended to id2, and row 3 an apostrophe inserted after its
        // fourth character, so these ids match no match row.
        if (i == 2) b += '"';
        if (i == 3) b.insert(4, "'");
        const Decimal total = decimal(random, 8, 120, 1);
        // percent_shared is total cM divided by 68; for example, 34.0 cM gives 0.5.
        icw.text(a).text(b).real(total.value).real(total.value / 68.0);
        icw.integer(random.between(1, 8)).real(decimal(random, 0, 40, 1).value);
        icw.integer(random.between(0, 4)).text("1").row();
    }
}

} // namespace kinloom::sampledb
