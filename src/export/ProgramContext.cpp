/*
 * Builds an export's context from the place the program lends it, and runs an export command
 * through such a context.
 */
#include "export/ProgramContext.h"

#include "export/ExportFile.h"

namespace kinloom::exports {

ExportContext contextOf(const ExportPlace& place, ExportHooks hooks, FileLayout layout) {
    return ExportContext{
        place.database,   place.log, place.ui, place.outputFolder, exportFiles(shownTo(place.ui)),
        std::move(hooks), layout};
}

void runExport(const ExportPlace& place, const ExportCommand& command) {
    // No hooks are passed, so the context gets default hooks and a default file layout.
    ExportContext context = contextOf(place);
    runExport(context, command);
}

} // namespace kinloom::exports
