#pragma once

#include "export/ExportCommand.h"
#include "export/ExportContext.h"
#include "export/ExportPlan.h"

#include <QString>

#include <span>

namespace kinloom::exports {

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
