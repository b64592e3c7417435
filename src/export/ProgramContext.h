#pragma once

#include "core/ExportPlace.h"
#include "export/ExportCatalog.h"
#include "export/ExportContext.h"

namespace kinloom::exports {

// The one way the programs make an export's context: the place they lend it, export files that
// complain through the place's dialog seam, the program's hooks and the layout of its files.
ExportContext contextOf(const ExportPlace& place, ExportHooks hooks = {}, FileLayout layout = {});

// Runs one export command in the place, without hooks.
void runExport(const ExportPlace& place, const ExportCommand& command);

} // namespace kinloom::exports
