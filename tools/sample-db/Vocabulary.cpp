/*
 * Holds fixed word lists for building sample genealogy data and hands each one out as a read-only
 * span. Each getter views one file-local constexpr array of string_view literals, so nothing is
 * copied or allocated, and every call sees the same elements in the same order. The plain lists
 * give ordinary values. The awkward lists hold values that must survive exporting: embedded commas
 * and quotes, apostrophes, CR LF and lone LF line breaks, tabs, stray spaces, accents and
 * non-Latin scripts.
 */
#include "Vocabulary.h"

#include <array>

namespace kinloom::sampledb::vocab {

using namespace std::string_view_literals;

namespace {
// The sv suffix makes each entry a string_view into a string literal, and class template argument
// deduction takes the array length from the entry count (32 here). The arrays and the text they
// point to therefore last for the whole program, so the spans returned below never dangle.
constexpr std::array kMaleGiven{
    "John"sv,    "William"sv, "James"sv,  "George"sv,   "Charles"sv, "Thomas"sv,  "Henry"sv,
    "Joseph"sv,  "Robert"sv,  "Edward"sv, "Samuel"sv,   "David"sv,   "Patrick"sv, "Michael"sv,
    "Peter"sv,   "Johann"sv,  "Hans"sv,   "Pieter"sv,   "Lars"sv,    "Olaf"sv,    "Giovanni"sv,
    "Francis"sv, "Daniel"sv,  "Isaac"sv,  "Jacob"sv,    "Andrew"sv,  "Hugh"sv,    "Owen"sv,
    "Martin"sv,  "Karl"sv,    "Walter"sv, "Frederick"sv};
constexpr std::array kFemaleGiven{
    "Mary"sv,     "Elizabeth"sv, "Sarah"sv,   "Margaret"sv, "Ann"sv,     "Catherine"sv,
    "Jane"sv,     "Ellen"sv,     "Bridget"sv, "Hannah"sv,   "Martha"sv,  "Susan"sv,
    "Emma"sv,     "Alice"sv,     "Anna"sv,    "Maria"sv,    "Johanna"sv, "Ingrid"sv,
    "Kristina"sv, "Rose"sv,      "Julia"sv,   "Agnes"sv,    "Eliza"sv,   "Lucy"sv,
    "Nora"sv,     "Grace"sv,     "Frances"sv, "Helen"sv,    "Louisa"sv,  "Clara"sv};
constexpr std::array kSurnames{
    "Smith"sv,    "Jones"sv,    "Brown"sv,    "Taylor"sv,   "Wilson"sv,   "Murphy"sv,  "Kelly"sv,
    "Walsh"sv,    "Johnson"sv,  "Miller"sv,   "Davis"sv,    "Clark"sv,    "Lewis"sv,   "Walker"sv,
    "Hall"sv,     "Young"sv,    "King"sv,     "Wright"sv,   "Scott"sv,    "Green"sv,   "Baker"sv,
    "Adams"sv,    "Nelson"sv,   "Hill"sv,     "Campbell"sv, "Mitchell"sv, "Roberts"sv, "Carter"sv,
    "Phillips"sv, "Evans"sv,    "Schmidt"sv,  "Fischer"sv,  "Weber"sv,    "Becker"sv,  "Hansen"sv,
    "Larsen"sv,   "Nilsson"sv,  "Rossi"sv,    "Bianchi"sv,  "Dubois"sv,   "Martin"sv,  "Jansen"sv,
    "De Vries"sv, "Van Dyke"sv, "McDonald"sv, "Fraser"sv,   "Reid"sv,     "Hughes"sv};
// Most entries are comma-separated place parts, but the count varies: the Toronto entry has four
// parts, the US entries also have four, and the last two entries have one. Code that splits these
// on commas must not expect a fixed number of fields.
constexpr std::array kPlaces{"Boston, Suffolk, Massachusetts, USA"sv,
                             "Cork, County Cork, Ireland"sv,
                             "Galway, County Galway, Ireland"sv,
                             "Manchester, Lancashire, England"sv,
                             "York, Yorkshire, England"sv,
                             "Glasgow, Lanarkshire, Scotland"sv,
                             "Cardiff, Glamorgan, Wales"sv,
                             "Hamburg, Hamburg, Germany"sv,
                             "Bergen, Hordaland, Norway"sv,
                             "Uppsala, Uppsala, Sweden"sv,
                             "Napoli, Campania, Italy"sv,
                             "Lyon, Rhone, France"sv,
                             "Toronto, York, Ontario, Canada"sv,
                             "Columbus, Franklin, Ohio, USA"sv,
                             "Richmond, Henrico, Virginia, USA"sv,
                             "Springfield, Sangamon, Illinois, USA"sv,
                             "Halifax, Nova Scotia, Canada"sv,
                             "Leiden, Zuid-Holland, Netherlands"sv,
                             "Ohio"sv,
                             "England"sv};
constexpr std::array kCountries{"United States"sv, "Ireland"sv,    "United Kingdom"sv, "Germany"sv,
                                "Canada"sv,        "Norway"sv,     "Sweden"sv,         "Italy"sv,
                                "Australia"sv,     "Netherlands"sv};
// Entries range from one character to several, which exercises column widths and text comparisons.
// The Y list mixes forms with a hyphenated marker and forms without one.
constexpr std::array kMt{"H1a1"sv, "H3"sv, "U5a1b"sv, "K1a"sv,  "J1c2"sv, "T2b"sv,
                         "V"sv,    "I1"sv, "W"sv,     "X2b4"sv, "H"sv,    "U5b2a1a"sv};
constexpr std::array kY{"R-M269"sv, "R1b1a2"sv, "I-M253"sv, "I2a1"sv, "E-V13"sv,
                        "J2a"sv,    "R-L21"sv,  "G2a"sv,    "N1c"sv,  "R1a1a"sv};
// Relationship labels include ordinal, half and removed forms. The range list below joins its two
// ends with " - ", so a range never equals a single label from this list.
constexpr std::array kRelationships{"2nd Cousin"sv,      "3rd Cousin"sv,     "4th Cousin"sv,
                                    "5th Cousin"sv,      "Distant Cousin"sv, "1st Cousin"sv,
                                    "Half 2nd Cousin"sv, "2nd Cousin 1R"sv};
constexpr std::array kRanges{"2nd - 4th Cousin"sv, "3rd - 5th Cousin"sv, "4th - Remote Cousin"sv,
                             "5th - Remote Cousin"sv, "1st - 3rd Cousin"sv};
constexpr std::array kNotes{"Shared match with aunt"sv, "Paternal side"sv,
                            "Maternal side"sv,          "Wrote 2021"sv,
                            "Probably Kelly line"sv,    "Check tree"sv};

// Awkward values: every one of them must survive an export unchanged or cleaned as the export
// says, never shift a column.
constexpr std::array kAwkwardNames{
    "José Müller"sv,        "Łukasz Wiśniewski"sv, "山田太郎"sv,      "Ωμέγα Παπαδόπουλος"sv,
    "MARY O'NEIL"sv,        "j. smith, jr"sv,      "Smith, John"sv,   "John \"Jack\" Doe"sv,
    "Anna\r\nMaria Berg"sv, "Zoë  van  Dyke"sv,    " Padded Name "sv, "Søren Kierkegård"sv,
    "Nguyễn Văn An"sv,      "Ивана Петрова"sv};
// The private marker appears literally, HTML-escaped, embedded after a name and in upper case. A
// cleaner that matches only one spelling will let the others through. Other entries add quotes, a
// comma with a suffix, hyphens and accents.
constexpr std::array kAwkwardGiven{
    "<Private>"sv, "&lt;Private&gt;"sv, "Ann <Private>"sv, "José"sv,    "Łukasz"sv,     "太郎"sv,
    "Ωμέγα"sv,     "Mary \"Polly\""sv,  "Jean-Luc, Sr"sv,  "PRIVATE"sv, "Anne-Marie"sv, "Ólafur"sv};
constexpr std::array kAwkwardSurnames{"Müller"sv,    "O'Brien"sv,    "van der Berg"sv,
                                      "Smith, Jr"sv, "山田"sv,       "Παπαδόπουλος"sv,
                                      "D'Arcy"sv,    "Łukaszewicz"sv};
// These entries combine the hazards in one field: embedded double quotes, a CR LF break, a lone LF
// placed right after a comma, and places written wholly in non-Latin scripts.
constexpr std::array kAwkwardPlaces{"Kraków, Małopolskie, Poland"sv,
                                    "Zürich, Zürich, Switzerland"sv,
                                    "\"Little\" Falls, Herkimer, New York, USA"sv,
                                    "東京都, 日本"sv,
                                    "Αθήνα, Ελλάδα"sv,
                                    "St. John's, Newfoundland, Canada"sv,
                                    "Farm near Oslo\r\nNorway"sv,
                                    "Ballymena,\nAntrim, Ireland"sv};
// Notes cover both line-ending kinds, a tab, a semicolon, and both single and double quotes. The
// comma inside the second multi-line note tests quoting and line breaks at once.
constexpr std::array kAwkwardNotes{"Met at reunion, 2019"sv,
                                   "Says \"cousin\" on mother's side"sv,
                                   "Line one\r\nLine two"sv,
                                   "Line one\nline two, with comma"sv,
                                   "Ça va; déjà vu"sv,
                                   "家系図あり"sv,
                                   "Tab\there"sv,
                                   "'single quoted'"sv};
// Separators vary on purpose: a comma with a space, a comma with no space, a CR LF break, and a
// quoted first item. Splitting on ", " alone would keep some lists as one item.
constexpr std::array kAwkwardSurnameLists{"Smith, Van Dyke"sv,       "O'Brien, Müller, 山田"sv,
                                          "Kelly,Walsh, De Vries"sv, "Smith\r\nJones"sv,
                                          "\"Brown\", Taylor"sv,     "van der Berg, D'Arcy"sv};
} // namespace

// Returns the array as a span over every element in declared order. The constexpr array converts
// implicitly to a span of const string_view, and its static storage keeps the span valid for the
// rest of the program.
Words maleGiven() {
    return kMaleGiven;
}
Words femaleGiven() {
    return kFemaleGiven;
}
Words surnames() {
    return kSurnames;
}
Words places() {
    return kPlaces;
}
Words countries() {
    return kCountries;
}
Words mtHaplogroups() {
    return kMt;
}
Words yHaplogroups() {
    return kY;
}
Words relationships() {
    return kRelationships;
}
Words relationshipRanges() {
    return kRanges;
}
Words notes() {
    return kNotes;
}
// The awkward getters work the same way but stay separate from the plain lists. A caller therefore
// chooses how often hard values appear, rather than getting them mixed into every draw.
Words awkwardNames() {
    return kAwkwardNames;
}
Words awkwardGiven() {
    return kAwkwardGiven;
}
Words awkwardSurnames() {
    return kAwkwardSurnames;
}
Words awkwardPlaces() {
    return kAwkwardPlaces;
}
Words awkwardNotes() {
    return kAwkwardNotes;
}
Words awkwardSurnameLists() {
    return kAwkwardSurnameLists;
}

} // namespace kinloom::sampledb::vocab
