#pragma once

#include "export/Catalog.h"

#include <QString>

namespace kinloom::exports {

// A run that was killed (SIGKILL, a crash, a power cut) leaves behind the temporary files it was
// writing and the lock file of its export. At the start of a run this removes, in the output
// folder, what such runs of every export of the catalogue left, not only of the export about to
// be written: for each export that has any, its lock is taken without waiting, its temporary
// files (those of its file and parts, and of its journal) are removed, and the lock is let go,
// which removes the lock file. Only the program's own working names are touched. An export that
// another run is writing holds its lock: it is skipped silently, and so is an export whose lock
// cannot be taken (no right to make it, or a file system without advisory locks, where nothing
// tells a live run from a dead one). Nothing here fails: stale files are a courtesy to remove.
void removeStaleFiles(const QString& folder, const Catalog& catalog);

} // namespace kinloom::exports
