/*
 * Builds the program's own export catalogue and the steps that turn one command into a run.
 * makeCatalog lists every export command grouped by service, each pairing a menu item name,
 * service word and kind word with a source that holds its query and column mapping. catalog()
 * builds that list once, wraps it with the services and schema, and passes it through checked
 * before anything can use it. find and findExport look a command up by item name or file stem.
 * planFor turns a command's source into a plan and supplies a row count for plain whole-table
 * queries, and runExport plans and then runs.
 */
#include "export/ExportCatalog.h"

#include "export/ExportRun.h"

#include <QRegularExpression>
#include <vector>

namespace kinloom::exports {

namespace {

const char* const kAndMeSegmentsNotice =
    "Any segment data extracted is from prior to 2024.  Current segments are not available due to "
    "23andMe decision to discontinue providing segment data.  You are urged to register a "
    "complaint with 23andMe.";

using namespace relatives;
using treatments::initial;
using treatments::list;
using treatments::name;
using treatments::note23andMe;
using treatments::noteOther;
using treatments::quoteFree;
using treatments::raw;
using R = Relative;
using Read = RelativeRule::Read;

// The order of this list is the menu order. It must keep each service's exports together and in
// the services' order, and each item name must be the service's item prefix followed by the kind
// word; checked in catalog() rejects the list otherwise.
std::vector<ExportCommand> makeCatalog() {
    // Each entry fills itemName, service, kind and source in that order, and the source's variant
    // alternative chooses the export's family. A source column may feed more than one field, as
    // "psid" does for ProfileKey and ProfileURL. Sources whose query reads one table whole get
    // their row total from wholeTableCount. The joined and filtered queries do not match it, and
    // the two walked-trees sources carry a count query of their own as their last argument.
    return {
        // --- 23andMe
        {"andMeRelatives", "23andMe", "Relatives",
         RelativesSource{"Select * from MeAnd23W_Relatives",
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
                         }}},
        {"andMeSegments", "23andMe", "Segments",
         SegmentsSource{"Select * from MeAnd23W_FIANew", "ShareID1", "ShareID", "Chromosome",
                        "StartPoint", "EndPoint", "GeneticDistance", "SNPs", kAndMeSegmentsNotice}},
        {"andMeICWs", "23andMe", "ICWs",
         IcwsSource{"Select * from MeAnd23W_ICW", "id1", "id2", "totalCM"}},

        // --- FTDNA
        {"FTDNARelatives", "FTDNA", "Relatives",
         RelativesSource{"Select * from FTDNA_Matches2",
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
                         }}},
        {"FTDNASegments", "FTDNA", "Segments",
         SegmentsSource{"Select * from FTDNA_Chromo2", "eKit1", "eKit2", "chromosome", "p1", "p2",
                        "cmfloat", "snpsI"}},
        // Rows whose keys compare equal (1 and 1.0 in an untyped column) keep the table's order,
        // so which of them the repeat filter keeps does not depend on the sorter's threads.
        {"FTDNAICWs", "FTDNA", "ICWs",
         IcwsSource{"Select eKitMatch1,eKitMatch2 from FTDNA_ICW2 Order By "
                    "eKitMatch1,eKitMatch2,rowid",
                    "eKitMatch1", "eKitMatch2", nullptr, nullptr, Progress::EveryThousandRead, true,
                    true}},
        {"FTDNATrees", "FTDNA", "Trees",
         WalkedTreesSource{"Select * from KLTree where source='FTDNA'", "KLIndividual",
                           BasePerson::FirstWithMatchId,
                           "Select count(*) from KLTree where source='FTDNA'"}},

        // --- GedMatch
        {"GedMatchRelatives", "GedMatch", "Relatives",
         RelativesSource{
             "Select * from GM_Kit Left Outer Join GM_Match on GM_Kit.kit_num=GM_Match.kita",
             {
                 // name, email, sex and the haplogroups describe the kit; kitb, shared and
                 // largest the match, and a kit without matches leaves them empty.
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
             // column the query reads, and its order (kitb, then the other columns) is the order
             // in which each kit's matches come.
             QueryShape::BuiltIndexLookups}},
        {"GedMatchSegments", "GedMatch", "Segments",
         SegmentsSource{"Select * from GM_Segment", "kita", "kitb", "chromosome", "p1", "p2", "cm",
                        "snps"}},
        {"GedMatchICWs", "GedMatch", "ICWs",
         IcwsSource{"Select * from GM_ICW", "kita", "kitb", "totalCM", nullptr,
                    Progress::BeforeEveryThousandWritten}},

        // --- MyHeritage
        {"MyHeritageRelatives", "MyHeritage", "Relatives",
         RelativesSource{"Select * from MH_Match",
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
                         }}},
        {"MyHeritageSegments", "MyHeritage", "Segments",
         SegmentsSource{"Select * from MH_Chromo", "guid1", "guid2", "chromosome", "start", "end",
                        "cm", "snps"}},
        {"MyHeritageICWs", "MyHeritage", "ICWs",
         IcwsSource{"Select * from MH_ICW", "id1", "id2", "totalCM", "triSegments",
                    Progress::BeforeEveryThousandWritten}},
        {"MyHeritageTrees", "MyHeritage", "Trees",
         WalkedTreesSource{"Select name, person_url,matchID from MH_Match", "MH_Ancestors",
                           BasePerson::FromPedigreeUrl, "Select count(*) from MH_Match"}},

        // --- Other (the Ancestry data)
        {"OtherRelatives", "Other", "Relatives",
         RelativesSource{
             "Select mg.*, coalesce(mp.matchName, mg.matchTestDisplayName) as resolvedName, "
             "coalesce(mp.managedName, mp.matchName, mg.matchTestAdminDisplayName) as "
             "resolvedAdmin, coalesce(mp.displayGender, mg.subjectGender) as resolvedGender from "
             "Ancestry_matchGroups mg left join Ancestry_MatchProfile mp on mp.matchGuid = "
             "mg.matchGuid",
             {
                 text(&R::ProfileKey, "testGuid", raw),
                 text(&R::PrimaryKey, "matchGuid", raw),
                 text(&R::RelativeName, "resolvedName", name),
                 text(&R::ContactName, "resolvedAdmin", name),
                 text(&R::Sex, "resolvedGender", initial),
                 // The side starts unknown; paternal makes it "P", then maternal "M" (so both:
                 // "M").
                 flag(&R::Side, "paternal", "P", "?"),
                 flag(&R::Side, "maternal", "M", nullptr),
                 real(&R::TotalCMS, "sharedCentimorgans"),
                 integer(&R::TotalSegments, "sharedSegment"),
                 real(&R::LargestSegment, "longestSegmentCentimorgans"),
                 text(&R::Notes, "note", noteOther),
             },
             QueryShape::Lookups}},
        {"OtherICWs", "Other", "ICWs",
         IcwsSource{"Select * from Ancestry_ICW", "matchid", "icwid", "sharedCentimorgans",
                    "numSharedSegments", Progress::BeforeEveryThousandWritten}},
        {"OtherTrees", "Other", "Trees", CopiedTreesSource{"Select * from Ancestry_matchTrees"}},
    };
}

} // namespace

// The first call builds the list and checks it, and every later call returns the same object.
// Static locals are initialised once, even when first calls run concurrently. If checked throws,
// own stays uninitialised and the next call tries again, with commands already built.
const Catalog& catalog() {
    static const std::vector<ExportCommand> commands = makeCatalog();
    // own copies the Catalog that checked returns while the temporary is still alive. Its span
    // over commands stays valid because commands is static as well.
    static const Catalog own = checked(Catalog{services(), commands, schema::steps()});
    return own;
}

// begin and end let a range-for walk the catalogue's commands in menu order.
std::span<const ExportCommand>::iterator Catalog::begin() const {
    return commands.begin();
}

std::span<const ExportCommand>::iterator Catalog::end() const {
    return commands.end();
}

// Searches in catalogue order, and the first command whose item name or stem matches wins. Item
// names are read as Latin-1. An input that differs from a stem only in letter case still finds
// that command.
const ExportCommand* Catalog::find(const QString& itemNameOrStem) const {
    for (const ExportCommand& command : commands)
        if (itemNameOrStem.compare(QLatin1String(command.itemName), Qt::CaseInsensitive) == 0 ||
            itemNameOrStem.compare(command.stem(), Qt::CaseInsensitive) == 0)
            return &command;
    return nullptr;
}

// Goes through catalog(), so the first call anywhere builds and checks the catalogue and can throw
// std::invalid_argument.
const ExportCommand* findExport(const QString& itemNameOrStem) {
    return catalog().find(itemNameOrStem);
}

namespace {
// The number of rows of a query that reads one table whole (in any order) is the table's count,
// which needs no sort and no join. Any other query's total is not known cheaply: empty.
QString wholeTableCount(const QString& query) {
    // Static, so the pattern is compiled once. It is anchored at both ends and ignores case: the
    // query must be a select list of word characters, commas, spaces or stars, then "from" and one
    // table name, then optionally an Order By list, and nothing more.
    static const QRegularExpression wholeTable(
        QStringLiteral(R"(^Select [\w*, ]+ from (\w+)(?: Order By [\w, ]+)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(query);
    if (!match.hasMatch()) return {};
    // Example: "Select * from GM_Segment" gives "Select count(*) from GM_Segment". An ordered read
    // of one table gives that table's count too, since order does not change the number of rows. A
    // join or a where clause fails the match and leaves the result empty.
    return QStringLiteral("Select count(*) from ") + match.captured(1);
}
} // namespace

ExportPlan planFor(const ExportCommand& command) {
    // std::visit picks the source's alternative, and the generic lambda calls the planFor overload
    // of that family; each family builds its own plan.
    ExportPlan plan =
        std::visit([](const auto& source) { return planFor(source); }, command.source);
    // A count query the family set itself is kept, and only an empty one is replaced. It stays
    // empty when the query is not a plain whole-table read.
    if (plan.countQuery.isEmpty()) plan.countQuery = wholeTableCount(plan.query);
    return plan;
}

void runExport(ExportContext& context, const ExportCommand& command) {
    // The plan is made fresh for each run and lives only until the three-argument runExport
    // returns.
    const ExportPlan plan = planFor(command);
    runExport(context, command, plan);
}

} // namespace kinloom::exports
