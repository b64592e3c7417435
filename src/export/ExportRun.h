#pragma once

#include "export/ExportCatalog.h"
#include "export/ExportContext.h"
#include "export/ExportPlan.h"

namespace kinloom::exports {

// The one procedure every export follows: status lines, wait cursor, one query, then either the
// nothing-found report or a whole file of header and rows, the closing report and the
// pointing-hand cursor. How a database error ends it is decided here once:
// - the query fails (or no database is connected): reported as nothing found, no new file;
// - a failure while rows are written: the command stops, keeping the earlier file, where the
//   plan says so; otherwise it ends the program through the caller's boundary;
// - the stop hook answers true: the command stops, keeping the earlier file.
// File errors and missing columns propagate to the caller's boundary; the unfinished file is
// dropped on every way out.
void runExport(ExportContext& context, const ExportCommand& command, const ExportPlan& plan);

// Shows a failed query's message the way every query failure is shown.
void reportDatabaseError(ExportContext& context, const std::exception& error);

} // namespace kinloom::exports
