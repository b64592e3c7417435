#pragma once

#include "export/ExportCommand.h"
#include "export/ExportContext.h"
#include "export/ExportPlan.h"

namespace kinloom::exports {

// The one procedure every export follows: status lines, wait cursor, one query, then either the
// nothing-found report or a whole file of header and rows, the closing report and the
// pointing-hand cursor. How an error ends it is decided here once:
// - the query fails (or no database is connected): reported as nothing found, no new file;
// - a database error while the rows are read (a damaged page, a column the rows lack), a file
//   that cannot be made, written or put in place, or memory running out: the message is shown
//   once, the unfinished file is dropped (the earlier file stays) and the log reads
//   "<file> not written" with a closing report without count. The caller carries on;
// - the stop hook answers true: the command stops the same way, without a message.
// Any other error propagates to the caller's boundary; the unfinished file is dropped on every
// way out.
void runExport(ExportContext& context, const ExportCommand& command, const ExportPlan& plan);

} // namespace kinloom::exports
