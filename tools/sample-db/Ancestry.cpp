// Ancestry ("Other" in the menus): Ancestry_matchGroups with 0, 1 or 2 Ancestry_MatchProfile rows
// each, Ancestry_ICW and Ancestry_matchTrees, keyed by upper-case GUIDs.
#include "Generators.h"
#include "Pedigree.h"

#include <array>

namespace kinloom::sampledb {

namespace {
constexpr std::uint64_t kStream = 0xA4CE5797;

// Returns a NULL on some draws and otherwise the spelling the caller passes, so group rows get
// "female"/"male" while profile rows get "Female"/"Male".
Text gender(Random& random, bool female, const char* f, const char* m) {
    if (random.chance(100)) return std::nullopt;
    return std::string(female ? f : m);
}

void profiles(Inserter& insert, Random& random, std::int64_t index, const std::string& matchGuid,
              const std::string& name, bool female) {
    // The roll is drawn even for the first three matches, so every call takes the same draws from
    // the stream whatever the index.
    const auto roll = random.below(100);
    // Matches 0, 1 and 2 get 0, 1 and 2 profiles in turn, so each count appears at any scale.
    // Later matches get 0 profiles when roll < 35, 1 when roll < 90, and 2 otherwise.
    const int count = index < 3 ? static_cast<int>(index) : roll < 35 ? 0 : roll < 90 ? 1 : 2;
    for (int k = 0; k < count; ++k) {
        // One draw decides both managed columns together: both are filled, or both are NULL.
        const bool managed = random.chance(250);
        insert.text(matchGuid).text(guid(random));
        // The position given to awkwardOr is index + k - 1, not the group row's index. For k = 0
        // it is one less than the index the same match used for its display name.
        insert.text(random.chance(100)
                        ? Text()
                        : awkwardOr(random, index + k - 1, vocab::awkwardNames(), name));
        insert.text(managed ? Text(guid(random)) : Text());
        insert.text(managed ? Text(personName(random, random.chance(500))) : Text());
        insert.text(gender(random, female, "Female", "Male"));
        // Each value is pushed in column order (matchGuid, matchUcdmid, matchName, managedUcdmid,
        // managedName, displayGender, photoUrl, created_date), so a reordered call shifts every
        // later column.
        insert.text("https://www.example.com/photos/" + random.hex(12, false) + ".jpg");
        insert.text(timestamp(random)).row();
    }
}

void trees(Context& c, Random& random, const std::vector<std::string>& matchGuids) {
    Inserter insert(c.db, "Ancestry_matchTrees",
                    {"matchid",    "surname",    "given",        "birthdate",     "deathdate",
                     "birthplace", "deathplace", "relid",        "personId",      "fatherId",
                     "motherId",   "source",     "created_date", "loginUsername", "sync",
                     "birthdt1",   "birthdt2",   "deathdt1",     "deathdt2",      "subjectGender"});
    std::int64_t nextPerson = 0;
    // One counter serves every pedigree, so personIds stay unique across trees: 102000000000,
    // 102000000013, 102000000026, and so on.
    auto newId = [&] { return std::to_string(102'000'000'000 + nextPerson++ * 13); };
    // Trees start at the sixth match and then skip `every` matches. If the ratio were 10, matches
    // 5, 15, 25… would hold trees. The count grows with the scaled number of matches.
    const std::int64_t every = rows::MatchesPerService / rows::AncestryTrees;
    for (std::size_t m = 5; m < matchGuids.size(); m += static_cast<std::size_t>(every)) {
        const std::vector<TreePerson> persons = pedigree(random, {5, 25}, newId);
        const std::string created = timestamp(random);
        for (const TreePerson& p : persons) {
            // The number is stored as text; a few rows hold something else.
            Text relid = std::to_string(p.number);
            // With number 3, relid is mostly "3", sometimes "" and sometimes "3a". These are the
            // rows whose text is not a plain number.
            if (random.chance(10))
                relid = std::string();
            else if (random.chance(5))
                relid = std::to_string(p.number) + "a";
            insert.text(matchGuids[m]).text(p.surname).text(p.given).text(p.birthdate);
            insert.text(p.deathdate).text(p.birthplace).text(p.deathplace).text(relid);
            insert.text(p.personId).text(p.fatherId).text(p.motherId).text("Ancestry");
            insert.text(created).text("jane.kinloom@example.com").text("1");
            // These four integers fill birthdt1, birthdt2, deathdt1 and deathdt2 in that order.
            insert.integer(rangeStart(p.birthYear)).integer(rangeEnd(p.birthYear));
            insert.integer(rangeStart(p.deathYear)).integer(rangeEnd(p.deathYear));
            // Only person number 1 gets a subjectGender. Every other person's is NULL, and no
            // gender is drawn for them.
            insert.text(p.number == 1 ? gender(random, p.female, "female", "male") : Text()).row();
        }
    }
}
} // namespace

void generateAncestry(Context& c) {
    // Every value below comes from this one Random in call order. Adding, removing or reordering
    // any draw changes all data generated after it, including the profiles and trees.
    Random random = c.stream(kStream);
    // Match rows alternate between the two testers by i % 2.
    const std::array<std::string, 2> testers{guid(random), guid(random)};
    Inserter group(c.db, "Ancestry_matchGroups",
                   {"testGuid",
                    "matchGuid",
                    "matchTestDisplayName",
                    "matchTestAdminDisplayName",
                    "matchTreeNodeCount",
                    "groupName",
                    "confidence",
                    "sharedCentimorgans",
                    "fetchedSegmentInfo",
                    "totalSharedCentimorgans",
                    "longestSegmentCentimorgans",
                    "sharedSegment",
                    "lastLoggedInDate",
                    "starred",
                    "viewed",
                    "matchTreeIsPrivate",
                    "hasHint",
                    "note",
                    "userPhoto",
                    "matchTreeId",
                    "treeId",
                    "matchMemberSinceYear",
                    "created_date",
                    "icwRunDate",
                    "treeRunDate",
                    "matchRunDate",
                    "loginUsername",
                    "sync",
                    "matchTestAdminUcdmId",
                    "GF_Sync",
                    "paternal",
                    "maternal",
                    "subjectGender",
                    "meiosisValue",
                    "parentCluster"});
    Inserter profile(c.db, "Ancestry_MatchProfile",
                     {"matchGuid", "matchUcdmid", "matchName", "managedUcdmid", "managedName",
                      "displayGender", "photoUrl", "created_date"});
    std::vector<std::string> matchGuids;
    const std::int64_t count = c.perScale(rows::MatchesPerService);
    matchGuids.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        matchGuids.push_back(guid(random));
        const bool female = random.chance(520);
        const std::string name = personName(random, female);
        // The display name fills matchTestDisplayName and, on most draws,
        // matchTestAdminDisplayName too. Otherwise the admin name is a fresh person name.
        const Text display = awkwardOr(random, i, vocab::awkwardNames(), name);
        // shared.value fills both sharedCentimorgans and totalSharedCentimorgans. A few matches
        // draw with 1700 instead of 140 as the bound argument.
        const Decimal shared = decimal(random, 8, random.chance(30) ? 1700 : 140, 1);
        const bool hasTree = random.chance(600);
        group.text(testers[static_cast<std::size_t>(i % 2)]).text(matchGuids.back()).text(display);
        group.text(random.chance(850) ? display : Text(personName(random, random.chance(500))));
        group.integer(hasTree ? random.between(1, 20000) : 0);
        group.text(std::string(random.pick(vocab::relationshipRanges())));
        // confidence is between/1000, so draws of 200..1000 give 0.2..1.0.
        group.real(static_cast<double>(random.between(200, 1000)) / 1000.0).real(shared.value);
        group.integer(random.chance(700) ? 1 : 0).real(shared.value);
        // The argument for longestSegmentCentimorgans is half the shared value plus 7. For
        // example, 100.4 shared gives 50 + 7 = 57.
        group.real(decimal(random, 6, static_cast<std::int64_t>(shared.value) / 2 + 7, 1).value);
        group.integer(random.between(1, 20)).text(isoDate(random));
        group.text(random.chance(100) ? "true" : "false")
            .text(random.chance(600) ? "true" : "false");
        // matchTreeIsPrivate can be "true" only for a match that has a tree.
        group.text(hasTree && random.chance(200) ? "true" : "false");
        group.text(random.chance(150) ? "true" : "false");
        group.text(awkwardOr(random, i, vocab::awkwardNotes(),
                             random.chance(150) ? std::string(random.pick(vocab::notes()))
                                                : std::string()));
        group.text(random.chance(500)
                       ? Text()
                       : Text("https://www.example.com/photo/" + random.hex(8, false)));
        // Without a tree, matchTreeId and treeId are empty strings rather than NULL.
        group.text(hasTree ? std::to_string(random.between(10000000, 199999999)) : "");
        group.text(hasTree ? std::to_string(random.between(10000000, 199999999)) : "");
        group.text(std::to_string(random.between(2005, 2024))).text(timestamp(random));
        group.text(isoDate(random)).text(hasTree ? isoDate(random) : "").text(isoDate(random));
        group.text("jane.kinloom@example.com").text("1").text(guid(random)).text("1");
        // Sides: mostly one, sometimes none, now and then both (which the export shows as "M").
        static constexpr std::array<std::array<int, 2>, 4> kSides{{{1, 0}, {0, 1}, {0, 0}, {1, 1}}};
        const auto roll = random.below(100);
        // Matches 0-3 take the four combinations in turn: paternal only, maternal only, neither,
        // both. After that, roll < 40 gives paternal, < 80 maternal, < 93 neither, and the rest
        // both.
        const auto side = static_cast<std::size_t>(i < 4       ? i
                                                   : roll < 40 ? 0
                                                   : roll < 80 ? 1
                                                   : roll < 93 ? 2
                                                               : 3);
        group.integer(kSides[side][0]).integer(kSides[side][1]);
        group.text(random.chance(100) ? Text() : gender(random, female, "female", "male"));
        group.integer(random.between(4, 14))
            .text(random.chance(300) ? "Cluster " + std::to_string(random.between(1, 9)) : "");
        group.row();
        // Profiles are generated after the group row and draw from the same Random, so the next
        // match's values depend on how many profiles this one got.
        profiles(profile, random, i, matchGuids.back(), name, female);
    }

    Inserter icw(c.db, "Ancestry_ICW",
                 {"matchid", "icwid", "created_date", "sharedCentimorgans", "confidence", "meiosis",
                  "numSharedSegments"});
    for (std::int64_t i = 0; i < c.perScale(rows::AncestryIcws); ++i) {
        // b is drawn before the matchid, and both come from any match, so a row may pair a match
        // with itself.
        std::string b = matchGuids[random.below(matchGuids.size())];
        // Row 1 wraps icwid in double quotes and row 2 appends an apostrophe, which gives the
        // export quoted text to handle.
        if (i == 1) b = "\"" + b + "\"";
        if (i == 2) b += "'";
        icw.text(matchGuids[random.below(matchGuids.size())]).text(b).text(timestamp(random));
        icw.real(decimal(random, 8, 180, 2).value)
            .real(static_cast<double>(random.between(0, 1000)) / 1000.0);
        icw.integer(random.between(4, 14)).integer(random.between(1, 12)).row();
    }
    // Trees come last because they need the full list of match GUIDs, and they continue the same
    // Random.
    trees(c, random, matchGuids);
}

} // namespace kinloom::sampledb
