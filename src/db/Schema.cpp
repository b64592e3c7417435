/*
 * Keeps the program's whole schema as one static, ordered array of steps, and derives every other
 * view from it, so each table is declared in one place only. Functions pick steps by kind.
 * CreateTable steps become Table name and column pairs, Setting steps are either executed on a
 * connection or parsed for their numeric value, and a Table or CreateTable step is turned into
 * CREATE TABLE text. The derived table list is built once on first use and kept for the program's
 * life, so references and spans into it stay valid.
 */
#include "db/Schema.h"

#include "db/Connection.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kinloom::schema {

namespace {

using K = Step::Kind;
// The steps in the order they run. A table's columns are declared exactly as the data-gathering
// product declares them; an AddColumn step gives a table made by an older version of it a column
// added since.
const Step kSteps[] = {
    {K::Setting, "PRAGMA foreign_keys = ON"},
    {K::Setting, "PRAGMA page_size = 4096"},
    {K::Setting, "PRAGMA cache_size = 20000"},
    {K::CreateTable, "MeAnd23W_ICW",
     "Id integer primary key autoincrement not null, id1 varchar, id2 "
     "varchar, totalCM float, percent_shared float, GF_Sync varchar"},
    {K::CreateTable, "GM_Match",
     "Id integer primary key autoincrement not null, kita varchar, kitb "
     "varchar, largest float, x_largest float, x_shared float, shared float, "
     "gen float, matchdate bigint"},
    {K::CreateTable, "GM_Kit",
     "Id integer primary key autoincrement not null, kit_num varchar, name "
     "varchar, sex varchar, WTId integer, WTNameID varchar, email varchar, "
     "id_ged varchar, mtHaplo varchar, YHaplo varchar, familyID integer, "
     "gedID integer, k2 integer, kittype integer, Source varchar"},
    {K::CreateTable, "GM_ICW", "kita varchar, kitb varchar, totalCM float"},
    {K::AddColumn, "totalCM", "GM_ICW", "Integer"},
    {K::CreateTable, "GM_Segment",
     "Id integer primary key autoincrement not null, kita varchar, kitb "
     "varchar, chromosome integer, cm float, p1 integer, p2 integer, snps "
     "integer, created_date varchar"},
    {K::CreateTable, "MeAnd23W_FIANew",
     "Id integer primary key autoincrement not null, loginUsername varchar, "
     "Chromosome varchar, StartPoint varchar, EndPoint varchar, "
     "GeneticDistance varchar, SNPs varchar, Full integer, ShareID1 varchar, "
     "ShareID varchar, created_date varchar, sync varchar"},
    {K::CreateTable, "MH_ICW",
     "Id integer primary key autoincrement not null, id1 varchar, id2 "
     "varchar, totalCM float, percent_shared float, num_segments integer, "
     "triTotalCM float, triSegments integer, GF_Sync varchar"},
    {K::CreateTable, "MH_Ancestors",
     "Id integer primary key autoincrement not null, TreeId integer, matchid "
     "varchar, surname varchar, given varchar, birthdate varchar, deathdate "
     "varchar, birthplace varchar, deathplace varchar, relid varchar, "
     "personId varchar, fatherId varchar, motherId varchar, gender varchar, "
     "dnaLink varchar"},
    {K::CreateIndex, "IDX_MH_Ancestors_PersonId", "MH_Ancestors (personId)"},
    {K::CreateTable, "KLTree",
     "Id integer primary key autoincrement not null, name varchar, treeid "
     "varchar, treeurl varchar, basePersonId varchar, CreateDate bigint, "
     "UpdateDate bigint, matchID varchar, source varchar"},
    {K::CreateTable, "KLIndividual",
     "Id integer primary key autoincrement not null, treeid integer, matchid "
     "varchar, surname varchar, given varchar, birthdate varchar, deathdate "
     "varchar, birthplace varchar, deathplace varchar, sex varchar, relid "
     "varchar, personId varchar, fatherId varchar, motherId varchar, "
     "spouseId varchar, source varchar, created_date varchar, birthdt1 "
     "bigint, birthdt2 bigint, deathdt1 bigint, deathdt2 bigint"},
    {K::CreateIndex, "IDX_KLIndividual_PersonId", "KLIndividual (personId)"},
    {K::CreateTable, "FTDNA_ICW2",
     "Id integer primary key autoincrement not null, eKitKit varchar, "
     "eKitMatch1 varchar, eKitMatch2 varchar, created_date varchar, GF_Sync "
     "varchar"},
    {K::CreateTable, "FTDNA_Chromo2",
     "Id integer primary key autoincrement not null, eKit1 varchar, eKit2 "
     "varchar, chromosome integer, cmfloat float, p1 integer, p2 integer, "
     "snpsI integer, created_date varchar, GF_Sync varchar"},
    {K::CreateTable, "FTDNA_Matches2",
     "Id integer primary key autoincrement not null, eKit1 varchar, eKit2 "
     "varchar, Name varchar, MatchPersonName varchar, Prefix varchar, "
     "FirstName varchar, MiddleName varchar, LastName varchar, Suffix "
     "varchar, Email varchar, HasFamilyTree varchar, ThirdParty varchar, "
     "Note varchar, Female varchar, contactId varchar, AboutMe varchar, "
     "PaternalAncestorName varchar, MaternalAncestorName varchar, strRbdate "
     "varchar, Relationship varchar, strRelationshipRange varchar, "
     "strSuggestedRelationship varchar, strRelationshipName varchar, totalCM "
     "varchar, userSurnames varchar, longestCentimorgans varchar, "
     "ydnaMarkers varchar, mtDNAMarkers varchar, yHaplo varchar, mtHaplo "
     "varchar, isxMatch varchar, ffBack varchar, bucketType varchar, nRownum "
     "varchar, familyTreeUrl varchar, created_date varchar, icw_date bigint, "
     "icw_tree bigint, totalCMf float, longestCentimorgansf float, GF_Sync "
     "varchar"},
    {K::CreateTable, "MH_Chromo",
     "Id integer primary key autoincrement not null, guid varchar, guid1 "
     "varchar, guid2 varchar, chromosome integer, cm float, start integer, "
     "end integer, snps integer, startrs varchar, endrs varchar, GF_Sync "
     "varchar"},
    {K::CreateTable, "MH_Match",
     "Id integer primary key autoincrement not null, kitId integer, guid "
     "varchar, name varchar, first_name varchar, last_name varchar, age "
     "varchar, birth_place varchar, gender varchar, country varchar, "
     "creatorid varchar, contact varchar, manager varchar, contact_manager "
     "varchar, status varchar, estimated_relationship varchar, totalCM "
     "float, percent_shared float, num_segments integer, largestCM float, "
     "has_tree integer, tree_size integer, tree_url varchar, person_url "
     "varchar, smart_matches integer, shared_surnames varchar, surnames "
     "varchar, notes varchar, CreatedDate varchar, icwRunDate varchar, "
     "icwcMlow float, triagRunDate varchar, treeRunDate varchar, "
     "chromoRunDate varchar, gmUploadDate varchar, testid varchar, matchid "
     "varchar, GF_Sync varchar"},
    {K::CreateTable, "Ancestry_ICW",
     "Id integer primary key autoincrement not null, matchid varchar, icwid "
     "varchar, created_date varchar, sharedCentimorgans float, confidence "
     "float, meiosis integer, numSharedSegments integer"},
    {K::AddColumn, "sharedCentimorgans", "Ancestry_ICW", "float"},
    {K::AddColumn, "numSharedSegments", "Ancestry_ICW", "integer"},
    {K::CreateTable, "Ancestry_matchTrees",
     "Id integer primary key autoincrement not null, matchid varchar, "
     "surname varchar, given varchar, birthdate varchar, deathdate varchar, "
     "birthplace varchar, deathplace varchar, relid varchar, personId "
     "varchar, fatherId varchar, motherId varchar, source varchar, "
     "created_date varchar, loginUsername varchar, sync varchar, birthdt1 "
     "bigint, birthdt2 bigint, deathdt1 bigint, deathdt2 bigint, "
     "subjectGender varchar"},
    {K::CreateTable, "Ancestry_matchGroups",
     "Id integer primary key autoincrement not null, testGuid varchar, "
     "matchGuid varchar, matchTestDisplayName varchar, "
     "matchTestAdminDisplayName varchar, matchTreeNodeCount integer, "
     "groupName varchar, confidence float, sharedCentimorgans float, "
     "fetchedSegmentInfo integer, totalSharedCentimorgans float, "
     "longestSegmentCentimorgans float, sharedSegment integer, "
     "lastLoggedInDate varchar, starred varchar, viewed varchar, "
     "matchTreeIsPrivate varchar, hasHint varchar, note varchar, userPhoto "
     "varchar, matchTreeId varchar, treeId varchar, matchMemberSinceYear "
     "varchar, created_date varchar, icwRunDate varchar, treeRunDate "
     "varchar, matchRunDate varchar, loginUsername varchar, sync varchar, "
     "matchTestAdminUcdmId varchar, GF_Sync varchar, paternal integer, "
     "maternal integer, subjectGender varchar, meiosisValue integer, "
     "parentCluster varchar"},
    {K::AddColumn, "longestSegmentCentimorgans", "Ancestry_matchGroups", "float"},
    {K::AddColumn, "subjectGender", "Ancestry_matchGroups", "varchar"},
    {K::CreateTable, "Ancestry_MatchProfile",
     "Id integer primary key autoincrement not null, matchGuid varchar, "
     "matchUcdmid varchar, matchName varchar, managedUcdmid varchar, "
     "managedName varchar, displayGender varchar, photoUrl varchar, "
     "created_date varchar"},
    {K::CreateIndex, "IDX_Ancestry_MatchProfile_matchGuid", "Ancestry_MatchProfile (matchGuid)"},
    {K::CreateTable, "MeAnd23W_Relatives",
     "Id integer primary key autoincrement not null, loginUsername varchar, "
     "psid varchar, Name varchar, Sex varchar, BirthYear varchar, "
     "Relationship varchar, PredictedRelationship varchar, PredictedRange "
     "varchar, DNAShared varchar, SegmentsShared varchar, MaternalHaplogroup "
     "varchar, PaternalHaplogroup varchar, Birthplace varchar, Residence "
     "varchar, Ancestry varchar, FamilySurnames varchar, FamilyLocations "
     "varchar, Notes varchar, SharingStatus varchar, IntroductionStatus "
     "varchar, can_resend varchar, resend_date varchar, added varchar, "
     "patsid varchar, matside varchar, rel_user varchar, rel_alg varchar, "
     "img varchar, eiid varchar, ehid varchar, eid varchar, first varchar, "
     "last varchar, visible varchar, url varchar, disc varchar, created_date "
     "varchar, icw_date varchar, sync varchar"},
};

} // namespace

// Copies only the two pointers of each CreateTable step, so the resulting Tables share the steps'
// text and are valid only while that text lives; for the static list that text is string literals.
// Setting, AddColumn and CreateIndex steps are skipped, so a Table keeps its CREATE-time
// declarations: GM_ICW stays "kita varchar, kitb varchar, totalCM float" even though an AddColumn
// step for it follows.
std::vector<Table> tablesOf(std::span<const Step> steps) {
    std::vector<Table> made;
    for (const Step& step : steps)
        if (step.kind == Step::Kind::CreateTable) made.push_back({step.a, step.b});
    return made;
}

std::span<const Table> tables() {
    // Built on the first call only. C++ runs this initialization once even with concurrent first
    // callers, and the vector is never changed afterwards, so each returned span stays valid until
    // the program ends. With the list above it holds 20 tables, starting with MeAnd23W_ICW,
    // because the three Setting steps come first and are skipped.
    static const std::vector<Table> made = tablesOf(kSteps);
    return made;
}

// A linear scan with strcmp, so the match is exact and case-sensitive, unlike SQLite's own name
// matching: table("GM_Kit") finds its entry, while table("gm_kit") throws invalid_argument. The
// returned reference points into the static vector of tables() and so stays valid.
const Table& table(const char* name) {
    for (const Table& t : tables())
        if (std::strcmp(t.name, name) == 0) return t;
    throw std::invalid_argument(std::string("Unknown table ") + name);
}

std::span<const Step> steps() {
    // Exposes the array itself in declaration order, which is the order the steps are meant to
    // run: each AddColumn or CreateIndex step comes after the CreateTable step of its table.
    return kSteps;
}

void applySettings(Connection& db) {
    // Executes the Setting steps in list order and skips every other kind. The first DatabaseError
    // from execute ends the loop and propagates, and the settings already run stay in effect on
    // that connection.
    for (const Step& step : kSteps)
        if (step.kind == Step::Kind::Setting) db.execute(step.a);
}

std::optional<long long> setting(std::string_view pragma) {
    const std::string prefix = "PRAGMA " + std::string(pragma) + " = ";
    // The first Setting step whose value parses is the one returned.
    for (const Step& step : kSteps) {
        const std::string_view text(step.a);
        if (step.kind != Step::Kind::Setting || !text.starts_with(prefix)) continue;
        const char* first = text.data() + prefix.size();
        const char* last = text.data() + text.size();
        long long value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last) return value;
    }
    return std::nullopt;
}

std::string createStatement(const Table& t) {
    // The name and columns are pasted in unquoted, so they must already be valid SQL as written.
    // Because of "if not exists", running it on a database that already has the table changes
    // nothing, even when the existing columns differ. For GM_ICW it yields "CREATE TABLE if not
    // exists GM_ICW (kita varchar, kitb varchar, totalCM float)".
    return std::string("CREATE TABLE if not exists ") + t.name + " (" + t.columns + ")";
}

std::string createStatement(const Step& createTable) {
    // Wraps the step's name and declarations in a Table so both overloads build exactly the same
    // text.
    return createStatement(Table{createTable.a, createTable.b});
}

} // namespace kinloom::schema
