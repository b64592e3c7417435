// Which part of the generator fills which service's tables. Each service of the catalogue has one
// part here, and each part a service (SampleDb.cpp checks both before a database is made).
#include "Generators.h"
#include "SampleDb.h"

namespace kinloom::sampledb {

namespace {
const ServicePart kParts[] = {
    {"23andMe", generate23andMe},       // MeAnd23W_Relatives, MeAnd23W_FIANew, MeAnd23W_ICW
    {"FTDNA", generateFtdna},           // FTDNA_Matches2, FTDNA_Chromo2, FTDNA_ICW2, FTDNA trees
    {"GedMatch", generateGedMatch},     // GM_Kit, GM_Match, GM_Segment, GM_ICW
    {"MyHeritage", generateMyHeritage}, // MH_Match, MH_Chromo, MH_ICW, MH_Ancestors
    {"Other", generateAncestry},        // the Ancestry_ tables
};
} // namespace

std::span<const ServicePart> serviceParts() {
    return kParts;
}

} // namespace kinloom::sampledb
