// KLTree and KLIndividual: FTDNA trees of matches, plus a few trees of other origins.
#include "Generators.h"
#include "Pedigree.h"

#include <array>

namespace kinloom::sampledb {

namespace {

// Separate streams for the two tree sets, so changing one set leaves the other unchanged.
constexpr std::uint64_t kFtdnaStream = 0x7EE5;
constexpr std::uint64_t kOtherStream = 0x07E5;

// Holds the KLTree and KLIndividual inserters. Each generator builds its own, and every write must
// follow the column order listed here.
struct Writers {
    Inserter tree;
    Inserter person;
    explicit Writers(Database& db)
        : tree(db, "KLTree",
               {"name", "treeid", "treeurl", "basePersonId", "CreateDate", "UpdateDate", "matchID",
                "source"}),
          person(db, "KLIndividual",
                 {"treeid",       "matchid",    "surname",    "given",    "birthdate",
                  "deathdate",    "birthplace", "deathplace", "sex",      "relid",
                  "personId",     "fatherId",   "motherId",   "spouseId", "source",
                  "created_date", "birthdt1",   "birthdt2",   "deathdt1", "deathdt2"}) {}
};

// One tree: its KLTree row and its persons. Persons usually come base person first, as the
// download stores them; now and then in another order, so the first row of a match is not
// always its base person.
void writeTree(Writers& w, Random& random, std::int64_t treeId, const std::string& matchId,
               const std::string& source, const std::vector<TreePerson>& persons) {
    // front() requires at least one person. When the base surname is missing or empty, the tree
    // name falls back to "Family Family Tree".
    const TreePerson& base = persons.front();
    const std::string treeName =
        (base.surname && !base.surname->empty() ? *base.surname : std::string("Family")) +
        " Family Tree";
    const std::int64_t created = unixTime(random);
    w.tree.text(treeName).text(std::to_string(treeId));
    w.tree.text("https://www.familytreedna.com/public/family-tree/" + std::to_string(treeId));
    // UpdateDate is CreateDate plus a non-negative draw, so it is never earlier.
    w.tree.text(base.personId).integer(created).integer(created + random.between(0, 90'000'000));
    w.tree.text(matchId).text(source).row();

    const bool reversed = random.chance(40);
    const std::string createdDate = timestamp(random);
    for (std::size_t k = 0; k < persons.size(); ++k) {
        const TreePerson& p = persons[reversed ? persons.size() - 1 - k : k];
        Text spouse;
        // Persons numbered n and n ^ 1 are spouses, for example 2 and 3 or 4 and 5. Number 1 gets
        // no spouse.
        for (const TreePerson& other : persons)
            if (p.number > 1 && other.number == (p.number ^ 1)) spouse = other.personId;
        w.person.integer(treeId).text(matchId).text(p.surname).text(p.given);
        w.person.text(p.birthdate).text(p.deathdate).text(p.birthplace).text(p.deathplace);
        w.person.text(p.female ? "F" : "M");
        // relid is mostly empty and only now and then holds the person's number.
        w.person.text(random.chance(500) ? Text(std::to_string(p.number)) : Text(std::string()));
        w.person.text(p.personId).text(p.fatherId).text(p.motherId).text(spouse).text(source);
        w.person.text(createdDate).integer(rangeStart(p.birthYear)).integer(rangeEnd(p.birthYear));
        w.person.integer(rangeStart(p.deathYear)).integer(rangeEnd(p.deathYear)).row();
    }
}

} // namespace

void generateFtdnaTrees(Context& c, const std::vector<std::string>& treeKits) {
    Random random = c.stream(kFtdnaStream);
    Writers w(c.db);
    std::int64_t nextPerson = 0;
    // Person ids are 31,000,000 + 4n + 0..3, so they rise and never repeat across trees. For
    // example, the third person (n = 2) gets 31,000,008 to 31,000,011.
    auto newId = [&] {
        return std::to_string(31'000'000 + nextPerson++ * 4 + random.between(0, 3));
    };
    for (std::size_t i = 0; i < treeKits.size(); ++i) {
        const auto treeId = static_cast<std::int64_t>(400000 + i);
        // The pedigree is drawn even for trees later written as empty, so skipping them does not
        // shift the stream.
        std::vector<TreePerson> persons = pedigree(random, {}, newId);
        // Only the first tree goes through makeAwkward.
        if (i == 0) makeAwkward(persons);
        // Trees 39, 79 and so on get a KLTree row with empty URL and base person and no persons.
        // Scale 1 has 20 trees, so none of them is empty.
        if (i % 40 == 39) {
            // A tree whose persons were never downloaded: the export finds no base person.
            w.tree.text("Empty Tree").text(std::to_string(treeId)).text("").text("");
            w.tree.integer(unixTime(random)).integer(0).text(treeKits[i]).text("FTDNA").row();
            continue;
        }
        writeTree(w, random, treeId, treeKits[i], "FTDNA", persons);
    }
}

void generateOtherSourceTrees(Context& c) {
    Random random = c.stream(kOtherStream);
    Writers w(c.db);
    static constexpr std::array<std::string_view, 3> kSources{"Ancestry", "MyHeritage", "GEDCOM"};
    std::int64_t nextPerson = 0;
    auto newId = [&] { return numbered("I", 500 + nextPerson++); };
    for (std::int64_t i = 0; i < c.perScale(rows::OtherSourceTrees); ++i) {
        const std::vector<TreePerson> persons = pedigree(random, {8, 15}, newId);
        // Other trees take ids from 900000, a GUID as match id, and "Ancestry", "MyHeritage" and
        // "GEDCOM" in turn as source. Their person ids run I500, I501 and onward.
        writeTree(w, random, 900000 + i, guid(random),
                  std::string(kSources[static_cast<std::size_t>(i) % kSources.size()]), persons);
    }
}

} // namespace kinloom::sampledb
