#pragma once

#include "export/ExportPlan.h"

namespace kinloom::exports {

// How a walked tree finds its base person (number 1).
enum class BasePerson {
    // The first KLIndividual row whose matchid equals the tree row's matchID (FTDNA).
    FirstWithMatchId,
    // The person table's row whose personId is the first 17 characters of the tree row's
    // person_url once the MyHeritage pedigree prefix is taken away; a blank url has none.
    FromPedigreeUrl,
};

// A Trees export that walks each match's tree: the base person of every tree row and the
// ancestors reached from it by the parent links of its person table, numbered as an ahnentafel
// (father of n is 2n, mother 2n + 1), written one tree at a time in the order of the numbers.
// Counts trees, not lines; a dot every hundred trees.
struct WalkedTreesSource {
    const char* query;       // one row per tree, with its matchID
    const char* personTable; // the persons, with personId, fatherId, motherId and their details
    BasePerson basePerson;
    const char* countQuery; // the number of tree rows, for the progress hook
};

// A Trees export whose rows carry their numbers already: copied one row to one line.
struct CopiedTreesSource {
    const char* query;
};

ExportPlan planFor(const WalkedTreesSource& source);
ExportPlan planFor(const CopiedTreesSource& source);

} // namespace kinloom::exports
