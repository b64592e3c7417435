#pragma once

#include "export/Catalog.h"
#include "export/ExportCommand.h"
#include "export/ExportContext.h"
#include "export/ExportPlan.h"

#include <QString>

namespace kinloom::exports {

// The command of a menu item name or file stem in the program's own catalogue (catalog().find).
const ExportCommand* findExport(const QString& itemNameOrStem);

// The plan of the command's family for the command's source.
ExportPlan planFor(const ExportCommand& command);

// Runs one export command to its end (see runExport in ExportRun.h).
void runExport(ExportContext& context, const ExportCommand& command);

} // namespace kinloom::exports
