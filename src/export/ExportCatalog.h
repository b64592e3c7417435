#pragma once

#include "export/ExportContext.h"
#include "export/ExportPlan.h"
#include "export/Icws.h"
#include "export/Relatives.h"
#include "export/Segments.h"
#include "export/Trees.h"

#include <QString>

#include <span>
#include <variant>

namespace kinloom::exports {

// The family of an export, with everything in which that export differs from the others of its
// family: query, columns and mapping.
using ExportSource =
    std::variant<RelativesSource, SegmentsSource, IcwsSource, WalkedTreesSource, CopiedTreesSource>;

// One export command: its menu item name ("FTDNASegments"), service word ("FTDNA"), kind word
// ("Segments") and source. Its file is service + "_" + kind + ".csv".
struct ExportCommand {
    const char* itemName;
    const char* service;
    const char* kind;
    ExportSource source;

    QString fileName() const;
    QString stem() const; // the file name without ".csv": the command-line tool's name for it
};

// Every export the program offers, in menu order: services 23andMe, FTDNA, GedMatch, MyHeritage,
// Other; within each Relatives, Segments, ICWs, Trees. Menus, their handlers, the command-line
// tool's names and its help are all made from this one list.
std::span<const ExportCommand> catalog();
// The command of a menu item name, or of a file stem ("FTDNA_Segments"), ignoring letter case;
// nullptr when there is none.
const ExportCommand* findExport(const QString& itemNameOrStem);

// The plan of the command's family for the command's source.
ExportPlan planFor(const ExportCommand& command);

// Runs one export command to its end (see runExport in ExportRun.h).
void runExport(ExportContext& context, const ExportCommand& command);

} // namespace kinloom::exports
