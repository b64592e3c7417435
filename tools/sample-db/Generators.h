#pragma once

#include "Fields.h"

#include <string>
#include <vector>

namespace kinloom::sampledb {

// Rows per unit of scale. Scale 1 is a small database for tests; kBenchmarkScale gives about
// two million segment rows each in FTDNA_Chromo2 and MH_Chromo and two million Ancestry ICWs.
namespace rows {
inline constexpr std::int64_t MatchesPerService = 500;   // FTDNA, MyHeritage, Ancestry
inline constexpr std::int64_t SegmentsPerService = 2000; // FTDNA_Chromo2, MH_Chromo
inline constexpr std::int64_t AncestryIcws = 2000;
inline constexpr std::int64_t FtdnaIcws = 1000;
inline constexpr std::int64_t MyHeritageIcws = 1000;
inline constexpr std::int64_t TreesPerService = 20; // FTDNA and MyHeritage, 30-60 persons
inline constexpr std::int64_t OtherSourceTrees = 2; // KLTree rows of other origins
inline constexpr std::int64_t AncestryTrees = 20;   // Ancestry_matchTrees, 5-25 persons
inline constexpr std::int64_t AndMeRelatives = 100;
inline constexpr std::int64_t AndMeSegments = 400;
inline constexpr std::int64_t AndMeIcws = 400;
inline constexpr std::int64_t GedMatchMatches = 200;
inline constexpr std::int64_t GedMatchSegments = 500;
inline constexpr std::int64_t GedMatchIcws = 500;
} // namespace rows

inline constexpr int kBenchmarkScale = 1000;

void generate23andMe(Context& context);
void generateFtdna(Context& context); // matches, segments, ICWs and the FTDNA trees
void generateGedMatch(Context& context);
void generateMyHeritage(Context& context); // matches, segments, ICWs, trees
void generateAncestry(Context& context);   // the service "Other"
// KLTree rows whose source is not FTDNA: rows of no service, written after every service's.
void generateOtherSourceTrees(Context& context);

// FTDNA trees for the given match kits (KLTree and KLIndividual).
void generateFtdnaTrees(Context& context, const std::vector<std::string>& treeKits);

} // namespace kinloom::sampledb
