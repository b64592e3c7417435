/*
 * Adapts the application object into the context that exports run with, and runs one command
 * through it.
 */
#include "export/AppExports.h"

#include "app/App.h"
#include "export/ExportFile.h"

namespace kinloom::exports {

ExportContext contextOf(App& app, ExportHooks hooks) {
    UserInterface& ui = app.ui();
    // A null database is passed while none is connected or the application is closing.
    return ExportContext{app.isConnected() && !app.isClosing() ? &app.db : nullptr,
                         app.log(),
                         ui,
                         [&app] { return app.GetOutputtFolder(); },
                         exportFiles(shownTo(ui)),
                         std::move(hooks)};
}

void runExport(App& app, const ExportCommand& command) {
    ExportContext context = contextOf(app);
    runExport(context, command);
}

} // namespace kinloom::exports
