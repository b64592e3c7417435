#pragma once

#include "export/ExportCatalog.h"
#include "export/ExportContext.h"

namespace kinloom {
class App;
}

namespace kinloom::exports {

// The context the two programs give an export, made from their application object: its
// connection while a database is connected, its status log and dialog seam, its output folder,
// export files that complain through the dialog seam, and the program's own hooks.
ExportContext contextOf(App& app, ExportHooks hooks = {});

// Runs one export command with the application's context and no hooks.
void runExport(App& app, const ExportCommand& command);

} // namespace kinloom::exports
