// FTDNA: FTDNA_Matches2, FTDNA_Chromo2 and FTDNA_ICW2, keyed by kit numbers ("B123456").
#include "Generators.h"

#include <array>
#include <cctype>

namespace kinloom::sampledb {

namespace {

// Passed to Context::stream, so all match, segment and ICW rows of this file come from one stream.
// The trees draw from their own stream.
constexpr std::uint64_t kStream = 0xF7D1A;

// Each serial owns a band of three consecutive numbers, so different serials never share digits.
// For example, serial 5 gives 100015 to 100017. The prefix roll gives "B" 70 times in 100, bare
// digits 20 times and "IN" 10 times.
std::string kitNumber(Random& random, std::int64_t serial) {
    const std::string digits = std::to_string(100000 + serial * 3 + random.between(0, 2));
    const auto roll = random.below(100);
    if (roll < 70) return "B" + digits;
    if (roll < 90) return digits; // older kits are plain numbers
    return "IN" + digits;         // kits transferred in from other services
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Text femaleFlag(Random& random, bool female) {
    // From 1000, there are 10 nulls, 10 empty strings, 10 "1"/"0" values, 10 lower-case
    // "true"/"false" values, and "True"/"False" for the rest.
    const auto roll = random.below(1000);
    if (roll < 10) return std::nullopt;
    if (roll < 20) return std::string();
    if (roll < 30) return std::string(female ? "1" : "0");
    if (roll < 40) return std::string(female ? "true" : "false");
    return std::string(female ? "True" : "False");
}

Text haplogroup(Random& random, vocab::Words groups) {
    static constexpr std::array<std::string_view, 4> kAwkward{"H1a1'", "\"R-M269\"", "U5a1, U5a1b",
                                                              "I-M253 (\"predicted\")"};
    // The awkward picks carry apostrophes, embedded quotes and commas; otherwise a rarer draw
    // leaves the value empty.
    if (random.chance(20)) return std::string(random.pick(kAwkward));
    if (random.chance(300)) return std::string();
    return std::string(random.pick(groups));
}

void matches(Context& c, Random& random, const std::vector<std::string>& testers,
             const std::vector<std::string>& kits, const std::vector<bool>& hasTree) {
    // The value calls below follow this list of 41 columns one by one. Adding, removing or moving
    // a column means moving its call to the same position.
    Inserter insert(c.db, "FTDNA_Matches2",
                    {"eKit1",
                     "eKit2",
                     "Name",
                     "MatchPersonName",
                     "Prefix",
                     "FirstName",
                     "MiddleName",
                     "LastName",
                     "Suffix",
                     "Email",
                     "HasFamilyTree",
                     "ThirdParty",
                     "Note",
                     "Female",
                     "contactId",
                     "AboutMe",
                     "PaternalAncestorName",
                     "MaternalAncestorName",
                     "strRbdate",
                     "Relationship",
                     "strRelationshipRange",
                     "strSuggestedRelationship",
                     "strRelationshipName",
                     "totalCM",
                     "userSurnames",
                     "longestCentimorgans",
                     "ydnaMarkers",
                     "mtDNAMarkers",
                     "yHaplo",
                     "mtHaplo",
                     "isxMatch",
                     "ffBack",
                     "bucketType",
                     "nRownum",
                     "familyTreeUrl",
                     "created_date",
                     "icw_date",
                     "icw_tree",
                     "totalCMf",
                     "longestCentimorgansf",
                     "GF_Sync"});
    for (std::size_t i = 0; i < kits.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        const bool female = random.chance(520);
        const std::string first = givenName(random, female);
        const std::string last = surname(random);
        const std::string middle = random.chance(300) ? givenName(random, female) : std::string();
        // The same value fills both Name and MatchPersonName. The first rows take the awkward
        // names by index.
        const Text name =
            awkwardOr(random, index, vocab::awkwardNames(),
                      middle.empty() ? first + ' ' + last : first + ' ' + middle + ' ' + last);
        // Totals mostly lie between 20 and 120 and now and then reach 900. The longest segment is
        // capped near half the total. For example, a total of 45.67 lets longest range from 7 to
        // 45 / 2 + 8 = 30.
        const Decimal total = decimal(random, 20, random.chance(30) ? 900 : 120, 2);
        const Decimal longest =
            decimal(random, 7, static_cast<std::int64_t>(total.value) / 2 + 8, 2);
        // Kits chosen in generateFtdna as tree owners are always marked. A few others are marked
        // too, but they are not in treeKits and so get no KLTree rows.
        const bool tree = hasTree[i] || random.chance(100);
        // The testers take turns by row index.
        insert.text(testers[i % testers.size()]).text(kits[i]).text(name).text(name);
        insert.text(random.chance(20) ? "Dr." : "").text(first).text(middle).text(last);
        insert.text(random.chance(15) ? "Jr." : "");
        insert.text(random.chance(40) ? Text() : Text(email(random, first + ' ' + last)));
        insert.text(tree ? "True" : "False").text("False");
        insert.text(awkwardOr(random, index, vocab::awkwardNotes(),
                              random.chance(100) ? std::string(random.pick(vocab::notes()))
                                                 : std::string()));
        // contactId is 2,000,000 + 7 * index, so it differs from row to row.
        insert.text(femaleFlag(random, female)).text(std::to_string(2000000 + index * 7));
        insert.text(random.chance(50) ? "Researching the " + last + " family, see tree" : "");
        insert.text(random.chance(200) ? first + ' ' + surname(random) : "");
        insert.text(random.chance(200) ? givenName(random, true) + ' ' + surname(random) : "");
        insert.text(isoDate(random)).text(std::string(random.pick(vocab::relationships())));
        insert.text(std::string(random.pick(vocab::relationshipRanges())));
        insert.text(std::string(random.pick(vocab::relationships())));
        insert.text(std::string(random.pick(vocab::relationships())));
        insert.text(total.text);
        insert.text(awkwardOr(random, index, vocab::awkwardSurnameLists(), surnameList(random)));
        insert.text(longest.text).text(random.chance(100) ? "37" : "").text("");
        insert.text(haplogroup(random, vocab::yHaplogroups()));
        insert.text(haplogroup(random, vocab::mtHaplogroups()));
        insert.text(random.chance(300) ? "True" : "False").text("False");
        insert.text(random.chance(500) ? "Paternal" : random.chance(500) ? "Maternal" : "Both");
        // nRownum counts rows from 1.
        insert.text(std::to_string(i + 1));
        insert.text(tree ? "https://www.familytreedna.com/public/family-tree/" + kits[i] : "");
        // icw_tree is 0 for matches without a tree.
        insert.text(timestamp(random))
            .integer(unixTime(random))
            .integer(tree ? unixTime(random) : 0);
        insert.real(total.value).real(longest.value).text(random.chance(900) ? "1" : "0");
        insert.row();
    }
}

void segments(Context& c, Random& random, const std::vector<std::string>& testers,
              const std::vector<std::string>& kits) {
    Inserter insert(c.db, "FTDNA_Chromo2",
                    {"eKit1", "eKit2", "chromosome", "cmfloat", "p1", "p2", "snpsI", "created_date",
                     "GF_Sync"});
    const std::int64_t total = c.perScale(rows::SegmentsPerService);
    std::int64_t written = 0;
    // Matches come one after another, each with a few segments; a second round adds more where
    // the first one fell short of the total.
    for (std::size_t i = 0; written < total; i = (i + 1) % kits.size()) {
        const std::string created = timestamp(random);
        for (std::int64_t k = random.between(1, 7); k > 0 && written < total; --k, ++written) {
            Segment s = segment(random);
            // The second row written is forced onto chromosome 0, so every database has at least
            // one such row besides any that segment() draws.
            if (written == 1) s.chromosome = 0;
            insert.text(testers[i % testers.size()]).text(kits[i]).integer(s.chromosome);
            insert.real(s.cm).integer(s.start).integer(s.end).integer(s.snps);
            insert.text(created).text("1").row();
        }
    }
}

void icws(Context& c, Random& random, const std::vector<std::string>& testers,
          const std::vector<std::string>& kits) {
    Inserter insert(c.db, "FTDNA_ICW2",
                    {"eKitKit", "eKitMatch1", "eKitMatch2", "created_date", "GF_Sync"});
    const std::int64_t total = c.perScale(rows::FtdnaIcws);
    std::vector<std::pair<Text, Text>> recent;
    for (std::int64_t i = 0; i < total; ++i) {
        // Both kits and the roll are drawn on every row, including the special rows, so the number
        // of draws per row does not depend on the branch taken.
        std::pair<Text, Text> pair{kits[random.below(kits.size())],
                                   kits[random.below(kits.size())]};
        const auto roll = random.below(1000);
        // Rows 0 and 5 get empty keys and row 6 gets nulls. These pairs also enter `recent`, so
        // later repeats can copy them. Of the other rolls from 1000, 100 repeat a recent pair and
        // 40 repeat one with changed case.
        if (i == 0 || i == 5)
            pair = {std::string(), std::string()}; // blank keys as downloaded
        else if (i == 6)
            pair = {std::nullopt, std::nullopt};
        else if (!recent.empty() && roll < 100)
            pair = recent[random.below(recent.size())];
        else if (!recent.empty() && roll < 140) {
            // The same pair again in other letter case ("b123456" for "B123456").
            pair = recent[random.below(recent.size())];
            // The first kit is always lower-cased. The second is lower-cased only by chance, so
            // both mixed and fully lower-cased pairs occur.
            if (pair.first) pair.first = lowerCase(*pair.first);
            if (pair.second && random.chance(500)) pair.second = lowerCase(*pair.second);
        }
        // Once 64 pairs are held, a random slot is overwritten, keeping the memory of repeats
        // bounded.
        if (recent.size() < 64)
            recent.push_back(pair);
        else
            recent[random.below(recent.size())] = pair;
        insert.text(testers[i % static_cast<std::int64_t>(testers.size())]);
        insert.text(pair.first).text(pair.second).text(timestamp(random)).text("1").row();
    }
}

} // namespace

void generateFtdna(Context& c) {
    // Testers, kits, matches, segments and ICWs are drawn in this order from one stream, so
    // changing an earlier step shifts every later value in this file.
    Random random = c.stream(kStream);
    const std::vector<std::string> testers{numbered("B", random.between(100000, 999999)),
                                           numbered("B", random.between(100000, 999999)),
                                           numbered("IN", random.between(100000, 999999))};
    const std::int64_t count = c.perScale(rows::MatchesPerService);
    std::vector<std::string> kits;
    kits.reserve(static_cast<std::size_t>(count));
    std::vector<bool> hasTree(static_cast<std::size_t>(count));
    std::vector<std::string> treeKits;
    // every is 500 / 20 = 25, so rows 7, 32, 57 and so on own trees: 20 per unit of scale.
    const std::int64_t every = rows::MatchesPerService / rows::TreesPerService;
    for (std::int64_t i = 0; i < count; ++i) {
        // A match of several testers of the family appears once for each of them.
        const bool treeOwner = i % every == 7;
        // After the first ten rows, an occasional row repeats an earlier kit, as for a match
        // shared by several testers. Tree owners always get a fresh kit number, though a later
        // repeat may copy an owner's kit without its tree flag.
        if (i > 10 && !treeOwner && random.chance(120))
            kits.push_back(kits[random.below(kits.size())]);
        else
            kits.push_back(kitNumber(random, i));
        if (treeOwner) {
            hasTree[static_cast<std::size_t>(i)] = true;
            treeKits.push_back(kits.back());
        }
    }
    matches(c, random, testers, kits, hasTree);
    segments(c, random, testers, kits);
    icws(c, random, testers, kits);
    generateFtdnaTrees(c, treeKits);
}

} // namespace kinloom::sampledb
