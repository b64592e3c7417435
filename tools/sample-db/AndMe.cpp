// 23andMe: MeAnd23W_Relatives, MeAnd23W_FIANew (segments, all columns text) and MeAnd23W_ICW,
// keyed by 16-digit hexadecimal profile ids.
#include "Generators.h"

#include <array>

namespace kinloom::sampledb {

namespace {
constexpr std::uint64_t kStream = 0x23A11DE;

std::string profileId(Random& random) {
    return random.hex(16, false);
}

// A roll of 0-2 gives an empty string and a roll of 3 gives NULL, so both kinds of blank Sex
// appear. Rolls 4-99 give "female" or "male".
Text sex(Random& random, bool female) {
    const auto roll = random.below(100);
    if (roll < 3) return std::string();
    if (roll < 4) return std::nullopt;
    return std::string(female ? "female" : "male");
}
} // namespace

void generate23andMe(Context& c) {
    Random random = c.stream(kStream);
    struct Profile {
        std::string login;
        std::string psid;
    };
    // Two testers share one login. The third login contains an apostrophe. Relatives rotate
    // through the three by i % 3.
    const std::array<Profile, 3> profiles{Profile{"jane.kinloom@example.com", profileId(random)},
                                          Profile{"jane.kinloom@example.com", profileId(random)},
                                          Profile{"o'brien.family@example.org", profileId(random)}};

    Inserter relative(c.db, "MeAnd23W_Relatives",
                      {"loginUsername",
                       "psid",
                       "Name",
                       "Sex",
                       "BirthYear",
                       "Relationship",
                       "PredictedRelationship",
                       "PredictedRange",
                       "DNAShared",
                       "SegmentsShared",
                       "MaternalHaplogroup",
                       "PaternalHaplogroup",
                       "Birthplace",
                       "Residence",
                       "Ancestry",
                       "FamilySurnames",
                       "FamilyLocations",
                       "Notes",
                       "SharingStatus",
                       "IntroductionStatus",
                       "can_resend",
                       "resend_date",
                       "added",
                       "patsid",
                       "matside",
                       "rel_user",
                       "rel_alg",
                       "img",
                       "eiid",
                       "ehid",
                       "eid",
                       "first",
                       "last",
                       "visible",
                       "url",
                       "disc",
                       "created_date",
                       "icw_date",
                       "sync"});
    std::vector<std::string> matches;
    for (std::int64_t i = 0; i < c.perScale(rows::AndMeRelatives); ++i) {
        const Profile& profile = profiles[static_cast<std::size_t>(i) % profiles.size()];
        const bool female = random.chance(520);
        const std::string first = givenName(random, female);
        const std::string last = surname(random);
        // matches[i] is relative i's own profile id. Segments and ICWs later refer to relatives
        // through this list.
        matches.push_back(profileId(random));
        relative.text(profile.login).text(profile.psid);
        relative.text(awkwardOr(random, i, vocab::awkwardNames(), first + ' ' + last));
        relative.text(sex(random, female));
        // The year is drawn even when the column is left empty, so the number of draws stays the
        // same for every row.
        const auto year = random.between(1930, 2000);
        relative.text(random.chance(300) ? std::string() : std::to_string(year));
        relative.text(random.chance(100) ? "Cousin" : "");
        relative.text(std::string(random.pick(vocab::relationships())));
        relative.text(std::string(random.pick(vocab::relationshipRanges())));
        // The share of the genome, which the export turns into centimorgans.
        relative.text("0." + pad(random.between(8000, 400000), 7));
        relative.text(std::to_string(random.between(1, 14)));
        // Some maternal haplogroups carry an apostrophe.
        relative.text(random.chance(100) ? "H1a'"
                                         : std::string(random.pick(vocab::mtHaplogroups())));
        // Females get a NULL paternal haplogroup.
        relative.text(female ? Text() : Text(std::string(random.pick(vocab::yHaplogroups()))));
        relative.text(place(random)).text(place(random)).text("European");
        relative.text(awkwardOr(random, i, vocab::awkwardSurnameLists(), surnameList(random)));
        // FamilyLocations is given position i + 2 while the other awkward columns use i, so its
        // awkward values fall on different rows.
        relative.text(awkwardOr(random, i + 2, vocab::awkwardPlaces(), place(random)));
        relative.text(awkwardOr(random, i, vocab::awkwardNotes(),
                                random.chance(200) ? std::string(random.pick(vocab::notes()))
                                                   : std::string()));
        relative.text("Sharing").text(random.chance(500) ? "accepted" : "none").text("false");
        relative.text("").text(isoDate(random)).text(random.chance(300) ? "true" : "false");
        relative.text(random.chance(300) ? "true" : "false").text("").text("");
        relative.text("https://example.com/profile/" + matches.back() + ".jpg");
        // eiid and eid are random hex values. ehid repeats the match's profile id, as do img and
        // url.
        relative.text(random.hex(16, false)).text(matches.back()).text(random.hex(16, false));
        relative.text(first).text(last).text("true");
        relative.text("https://you.23andme.com/profile/" + matches.back() + "/");
        relative.text("").text(timestamp(random)).text(random.chance(500) ? isoDate(random) : "");
        relative.text("1").row();
    }

    Inserter segment_(c.db, "MeAnd23W_FIANew",
                      {"loginUsername", "Chromosome", "StartPoint", "EndPoint", "GeneticDistance",
                       "SNPs", "Full", "ShareID1", "ShareID", "created_date", "sync"});
    for (std::int64_t i = 0; i < c.perScale(rows::AndMeSegments); ++i) {
        // Four consecutive segments go to each match: rows 0-3 to match 0 and rows 4-7 to match 1.
        // The index wraps when there are more than four segments per relative. m % 3 picks the
        // same profile relative m was given, so login and ShareID1 agree with that relative.
        const auto m = static_cast<std::size_t>(i / 4) % matches.size();
        const Profile& profile = profiles[m % profiles.size()];
        const Segment s = segment(random);
        // Chromosome 23 is written "X". Row 1 is forced to "0" and row 2 to "X" whatever was
        // drawn.
        std::string chromosome = s.chromosome == 23 ? "X" : std::to_string(s.chromosome);
        if (i == 1) chromosome = "0";
        if (i == 2) chromosome = "X";
        // Distances are stored as text with as many decimals as the site sent.
        const std::string distance = std::to_string(static_cast<std::int64_t>(s.cm)) + '.' +
                                     pad(random.between(0, 999999), 6);
        segment_.text(profile.login).text(chromosome).text(std::to_string(s.start));
        segment_.text(std::to_string(s.end)).text(distance).text(std::to_string(s.snps));
        // ShareID1 holds the tester's psid and ShareID holds the match's id.
        segment_.integer(random.chance(50) ? 1 : 0).text(profile.psid).text(matches[m]);
        segment_.text(timestamp(random)).text("1").row();
    }

    Inserter icw(c.db, "MeAnd23W_ICW", {"id1", "id2", "totalCM", "percent_shared", "GF_Sync"});
    for (std::int64_t i = 0; i < c.perScale(rows::AndMeIcws); ++i) {
        const std::string& a = matches[random.below(matches.size())];
        std::string b = matches[random.below(matches.size())];
        // Row 1 quotes the second id and row 2 appends "'s", so the export meets ids that contain
        // quote characters.
        if (i == 1) b = "\"" + b + "\"";
        if (i == 2) b += "'s";
        const Decimal total = decimal(random, 7, 150, 3);
        // percent_shared is total/74.4, so a total of 74.4 gives 1.0 and 148.8 gives 2.0.
        icw.text(a).text(b).real(total.value).real(total.value / 74.4).text("1").row();
    }
}

} // namespace kinloom::sampledb
