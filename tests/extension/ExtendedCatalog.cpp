/*
 * Builds test catalogs by merging additions into a base export catalog: services, exports and
 * schema steps are copied from the base, and added ones are kept only when the base lacks them.
 * extended does the merge into an OwnedCatalog whose vectors hold the data, and
 * OwnedCatalog::catalog builds a Catalog from those vectors and passes it through checked.
 * extendedCatalog merges the worked examples into catalog() once, on first call, and keeps both
 * results in function statics.
 */
#include "ExtendedCatalog.h"

#include "export/ExportCatalog.h"

#include <algorithm>
#include <cstring>

namespace kinloom::testing {

namespace {

using namespace exports;
using namespace exports::relatives;
using treatments::initial;
using treatments::name;
using treatments::raw;
using K = schema::Step::Kind;
using R = Relative;

// The entries and schema steps, written as the notes write them (a test compares).
const Service kAddedServices[] = {
    {"Kindred", "KindredMenu", "&Kindred", "kin", "KindredDNA"},
};
const ExportCommand kAddedEntries[] = {
    {"GedMatchTriangulations", "GedMatch", "Triangulations",
     SegmentsSource{"Select * from GM_Triangulation", "kita", "kitb", "chromosome", "p1", "p2",
                    "cm", "snps"}},
    {"kinRelatives", "Kindred", "Relatives",
     RelativesSource{"Select * from KD_Match",
                     {
                         text(&R::ProfileKey, "testid", raw),
                         text(&R::PrimaryKey, "matchid", raw),
                         text(&R::RelativeName, "name", name),
                         text(&R::Sex, "sex", initial),
                         real(&R::TotalCMS, "sharedCM"),
                         integer(&R::TotalSegments, "segments"),
                     }}},
};
const schema::Step kAddedSteps[] = {
    {K::CreateTable, "GM_Triangulation",
     "Id integer primary key autoincrement not null, kita varchar, kitb varchar, chromosome "
     "integer, cm float, p1 integer, p2 integer, snps integer"},
    {K::CreateTable, "KD_Match",
     "Id integer primary key autoincrement not null, testid varchar, matchid varchar, name "
     "varchar, sex varchar, sharedCM float, segments integer"},
};

// True when both are null, or both are non-null and equal as C strings; a null against an empty
// string counts as different.
bool sameText(const char* a, const char* b) {
    return (a == nullptr) == (b == nullptr) && (a == nullptr || std::strcmp(a, b) == 0);
}

bool sameStep(const schema::Step& a, const schema::Step& b) {
    // The same table, column or index; a setting only when it is the same statement.
    if (a.kind != b.kind || !sameText(a.a, b.a)) return false;
    // Only AddColumn steps compare their second text, so two CreateTable steps for KD_Match match
    // even when their column lists differ.
    return a.kind != K::AddColumn || sameText(a.b, b.b);
}

} // namespace

exports::Catalog OwnedCatalog::catalog() const {
    const Catalog made{services, commands, schema};
    return checked(made);
}

OwnedCatalog extended(const Catalog& base, const Additions& additions) {
    OwnedCatalog owned;
    owned.services.assign(base.services.begin(), base.services.end());
    for (const Service& service : additions.services) {
        // A service already present under the same word, ignoring case, keeps the base's entry and
        // the added one is dropped.
        const bool held =
            std::any_of(owned.services.begin(), owned.services.end(), [&](const Service& s) {
                return QString::fromUtf8(s.word).compare(QString::fromUtf8(service.word),
                                                         Qt::CaseInsensitive) == 0;
            });
        if (held) continue;
        // The anchor word is matched case-sensitively; with no before word or no match, find_if
        // yields end and the service is appended. Each insert searches afresh, so several added
        // services land in their own order just before the anchor.
        const auto before =
            std::find_if(owned.services.begin(), owned.services.end(), [&](const Service& s) {
                return additions.before && std::strcmp(s.word, additions.before) == 0;
            });
        owned.services.insert(before, service);
    }

    // The exports service by service, in the services' new order: each service's own, then the
    // ones added to it. An added export of no service goes last, where the check names it.
    std::vector<ExportCommand> added;
    // An added export is dropped when the base already has it by item name or by stem; additions
    // are not checked against each other, so duplicates among them all stay.
    for (const ExportCommand& command : additions.commands)
        if (!base.find(QString::fromLatin1(command.itemName)) && !base.find(command.stem()))
            added.push_back(command);
    // Within one service, base exports keep their order and come before the added ones.
    auto take = [&](auto matches) {
        for (const ExportCommand& command : base.commands)
            if (matches(command)) owned.commands.push_back(command);
        for (const ExportCommand& command : added)
            if (matches(command)) owned.commands.push_back(command);
    };
    for (const Service& service : owned.services)
        take([&](const ExportCommand& c) { return std::strcmp(c.service, service.word) == 0; });
    // Exports, base or added, whose service names no listed service are collected after all the
    // services.
    take([&](const ExportCommand& c) {
        return std::none_of(owned.services.begin(), owned.services.end(),
                            [&](const Service& s) { return std::strcmp(c.service, s.word) == 0; });
    });

    owned.schema.assign(base.schema.begin(), base.schema.end());
    // Added steps are compared only against the base schema, not against earlier additions, and
    // are appended after it.
    for (const schema::Step& step : additions.schema)
        if (std::none_of(base.schema.begin(), base.schema.end(),
                         [&](const schema::Step& s) { return sameStep(s, step); }))
            owned.schema.push_back(step);
    return owned;
}

const Additions& workedExamples() {
    // Kindred is placed before Other: with base services [X, Other] the merged list is [X,
    // Kindred, Other].
    static const Additions additions{kAddedServices, "Other", kAddedEntries, kAddedSteps};
    return additions;
}

const exports::Catalog& extendedCatalog() {
    // owned is declared first, so it is built before made, which is built from owned's vectors.
    static const OwnedCatalog owned = extended(catalog(), workedExamples());
    static const Catalog made = owned.catalog();
    return made;
}

} // namespace kinloom::testing
