#include "ExtendedCatalog.h"

#include "export/ExportCatalog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kinloom::testing {

namespace {

using namespace exports;
using K = schema::Step::Kind;

// The catalogue entry and the schema step, written as the notes write them (a test compares).
const ExportCommand kAddedEntries[] = {
    {"GedMatchTriangulations", "GedMatch", "Triangulations",
     SegmentsSource{"Select * from GM_Triangulation", "kita", "kitb", "chromosome", "p1", "p2",
                    "cm", "snps"}},
};
const schema::Step kAddedSteps[] = {
    {K::CreateTable, "GM_Triangulation",
     "Id integer primary key autoincrement not null, kita varchar, kitb varchar, chromosome "
     "integer, cm float, p1 integer, p2 integer, snps integer"},
};

std::vector<ExportCommand> extendedCommands() {
    std::vector<ExportCommand> commands(catalog().begin(), catalog().end());
    const auto icws = std::find_if(commands.begin(), commands.end(), [](const ExportCommand& c) {
        return std::strcmp(c.itemName, "GedMatchICWs") == 0;
    });
    commands.insert(icws + 1, std::begin(kAddedEntries), std::end(kAddedEntries));
    return commands;
}

std::vector<schema::Step> extendedSchema() {
    std::vector<schema::Step> steps(catalog().schema.begin(), catalog().schema.end());
    steps.insert(steps.end(), std::begin(kAddedSteps), std::end(kAddedSteps));
    return steps;
}

} // namespace

const exports::Catalog& extendedCatalog() {
    static const std::vector<ExportCommand> commands = extendedCommands();
    static const std::vector<schema::Step> steps = extendedSchema();
    static const Catalog extended{commands, steps};
    return extended;
}

} // namespace kinloom::testing
