#include "export/ProgramContext.h"

#include "export/ExportFile.h"

namespace kinloom::exports {

ExportContext contextOf(const ExportPlace& place, ExportHooks hooks,
                        std::optional<qint64> splitLines) {
    return ExportContext{
        place.database,   place.log, place.ui, place.outputFolder, exportFiles(shownTo(place.ui)),
        std::move(hooks), splitLines};
}

void runExport(const ExportPlace& place, const ExportCommand& command) {
    ExportContext context = contextOf(place);
    runExport(context, command);
}

} // namespace kinloom::exports
