#pragma once

#include "export/ExportCatalog.h"

namespace kinloom::exports {

// One entry point per family; each knows its commands by item name.
void runRelatives(App& app, const ExportCommand& command);
void runSegments(App& app, const ExportCommand& command);
void runIcws(App& app, const ExportCommand& command);
void runTrees(App& app, const ExportCommand& command);

} // namespace kinloom::exports
