#include "export/ExportProcedure.h"
#include "export/Families.h"
#include "export/Relative.h"
#include "export/Treatments.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace kinloom::exports {

namespace {

using treatments::Treatment;

// How one column of a row reaches one field of a Relative.
enum class Read {
    Text,              // through a treatment into a text field
    Double,            // as a double
    AndMeCentimorgans, // as a double: 23andMe stores a share of the genome, times 3720 and by 2
    Integer,           // as a 64-bit integer
    Flag,              // as a boolean: one text when true, another (or nothing) when false
};

struct Rule {
    const char* column;
    Read read;
    std::string Relative::*text = nullptr;
    Treatment treatment = nullptr;
    double Relative::*real = nullptr;
    std::int64_t Relative::*integer = nullptr;
    const char* whenTrue = nullptr;
    const char* whenFalse = nullptr; // nullptr: a false flag leaves the field as it is
};

Rule text(std::string Relative::*field, const char* column, Treatment treatment) {
    return {column, Read::Text, field, treatment};
}
Rule real(double Relative::*field, const char* column, Read read = Read::Double) {
    return {column, read, nullptr, nullptr, field};
}
Rule integer(std::int64_t Relative::*field, const char* column) {
    return {column, Read::Integer, nullptr, nullptr, nullptr, field};
}
Rule flag(std::string Relative::*field, const char* column, const char* whenTrue,
          const char* whenFalse) {
    return {column, Read::Flag, field, nullptr, nullptr, nullptr, whenTrue, whenFalse};
}

// One Relatives command: its query and which column fills which field, applied in this order.
// Fields that no rule names keep their start value (empty text, 0, 0.0).
struct RelativesSource {
    const char* itemName;
    const char* query;
    std::vector<Rule> rules;
    QueryShape shape = QueryShape::Scan; // the joins say how they find their rows
};

using treatments::initial;
using treatments::list;
using treatments::name;
using treatments::note23andMe;
using treatments::noteOther;
using treatments::quoteFree;
using treatments::raw;
using R = Relative;

const std::vector<RelativesSource>& sources() {
    static const std::vector<RelativesSource> all{
        {"andMeRelatives",
         "Select * from MeAnd23W_Relatives",
         {
             text(&R::ProfileKey, "psid", raw),
             text(&R::PrimaryKey, "ehid", raw),
             text(&R::RelativeName, "Name", name),
             text(&R::Sex, "Sex", initial),
             text(&R::Maternal_Halogroup, "MaternalHaplogroup", quoteFree),
             text(&R::Paternal_Halogroup, "PaternalHaplogroup", quoteFree),
             real(&R::TotalCMS, "DNAShared", Read::AndMeCentimorgans),
             integer(&R::TotalSegments, "SegmentsShared"),
             text(&R::ProfileURL, "psid", raw),
             text(&R::Notes, "Notes", note23andMe),
             text(&R::Locations, "FamilyLocations", list),
             text(&R::SurnameList, "FamilySurnames", list),
             // Read (so the columns must exist) but never written.
             integer(&R::BirthYear, "BirthYear"),
             text(&R::Relationship, "Relationship", quoteFree),
         }},
        {"FTDNARelatives",
         "Select * from FTDNA_Matches2",
         {
             text(&R::ProfileKey, "ekit1", raw),
             text(&R::PrimaryKey, "ekit2", raw),
             text(&R::RelativeName, "Name", raw),
             flag(&R::Sex, "Female", "F", "M"),
             text(&R::Email, "Email", raw),
             text(&R::Maternal_Halogroup, "mtHaplo", quoteFree),
             text(&R::Paternal_Halogroup, "yHaplo", quoteFree),
             real(&R::TotalCMS, "totalCM"),
             real(&R::LargestSegment, "longestCentimorgans"),
             text(&R::Family_Tree, "familyTreeUrl", raw),
         }},
        {"GedMatchRelatives",
         "Select * from GM_Kit Left Outer Join GM_Match on GM_Kit.kit_num=GM_Match.kita",
         {
             // name, email, sex and the haplogroups describe the kit; kitb, shared and largest
             // the match, and a kit without matches leaves them empty.
             text(&R::ProfileKey, "kita", raw),
             text(&R::PrimaryKey, "kitb", raw),
             text(&R::RelativeName, "name", raw),
             text(&R::Sex, "sex", raw),
             text(&R::Email, "email", raw),
             text(&R::Maternal_Halogroup, "mtHaplo", quoteFree),
             text(&R::Paternal_Halogroup, "yHaplo", quoteFree),
             real(&R::TotalCMS, "shared"),
             real(&R::LargestSegment, "largest"),
         },
         // GM_Match has no index on kita, so SQLite builds one for the join. It holds every
         // column the query reads, and its order (kitb, then the other columns) is the order in
         // which each kit's matches come.
         QueryShape::BuiltIndexLookups},
        {"MyHeritageRelatives",
         "Select * from MH_Match",
         {
             text(&R::ProfileKey, "testid", raw),
             text(&R::PrimaryKey, "matchid", raw),
             text(&R::RelativeName, "name", name),
             text(&R::ContactName, "manager", name),
             text(&R::Sex, "gender", initial),
             real(&R::TotalCMS, "totalCM"),
             integer(&R::TotalSegments, "num_segments"),
             real(&R::LargestSegment, "largestCM"),
             text(&R::Family_Tree, "tree_url", raw),
         }},
        {"OtherRelatives",
         "Select mg.*, coalesce(mp.matchName, mg.matchTestDisplayName) as resolvedName, "
         "coalesce(mp.managedName, mp.matchName, mg.matchTestAdminDisplayName) as resolvedAdmin, "
         "coalesce(mp.displayGender, mg.subjectGender) as resolvedGender from "
         "Ancestry_matchGroups mg left join Ancestry_MatchProfile mp on mp.matchGuid = "
         "mg.matchGuid",
         {
             text(&R::ProfileKey, "testGuid", raw),
             text(&R::PrimaryKey, "matchGuid", raw),
             text(&R::RelativeName, "resolvedName", name),
             text(&R::ContactName, "resolvedAdmin", name),
             text(&R::Sex, "resolvedGender", initial),
             // The side starts unknown; paternal makes it "P", then maternal "M" (so both: "M").
             flag(&R::Side, "paternal", "P", "?"),
             flag(&R::Side, "maternal", "M", nullptr),
             real(&R::TotalCMS, "sharedCentimorgans"),
             integer(&R::TotalSegments, "sharedSegment"),
             real(&R::LargestSegment, "longestSegmentCentimorgans"),
             text(&R::Notes, "note", noteOther),
         },
         QueryShape::Lookups},
    };
    return all;
}

class RelativeWriter : public RowWriter {
public:
    RelativeWriter(const RelativesSource& source, const RowSet& row) : rules_(source.rules) {
        // Every column is resolved before the first line: a missing one ends the export here.
        columns_.reserve(rules_.size());
        for (const Rule& rule : rules_)
            columns_.push_back(row.column(rule.column));
    }

    bool write(const RowSet& row, CsvWriter& out) override {
        // One record for every row: each rule overwrites its field, so nothing of the previous
        // row survives, and the texts keep their capacity.
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            const Rule& rule = rules_[i];
            const int column = columns_[i];
            switch (rule.read) {
            case Read::Text:
                rule.treatment(relative_.*rule.text, row.bytes(column));
                break;
            case Read::Double:
                relative_.*rule.real = row.real(column);
                break;
            case Read::AndMeCentimorgans:
                relative_.*rule.real = row.real(column) * 3720.0 * 2.0;
                break;
            case Read::Integer:
                relative_.*rule.integer = row.int64(column);
                break;
            case Read::Flag:
                if (row.boolean(column))
                    (relative_.*rule.text).assign(rule.whenTrue);
                else if (rule.whenFalse)
                    (relative_.*rule.text).assign(rule.whenFalse);
                break;
            }
        }
        relative_.toCSV(out);
        out.endLine();
        return true;
    }

private:
    const std::vector<Rule>& rules_;
    std::vector<int> columns_;
    Relative relative_;
};

} // namespace

void runRelatives(App& app, const ExportCommand& command) {
    const auto& source = sourceFor<RelativesSource>(sources(), command);
    const StandardExport plan{
        command, QString::fromLatin1(source.query), Relative().toHeader(),
        [&source](const RowSet& row) { return std::make_unique<RelativeWriter>(source, row); },
        Progress::None,
        QString(),
        source.shape};
    runStandardExport(app, plan);
}

} // namespace kinloom::exports
