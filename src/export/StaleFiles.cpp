#include "export/StaleFiles.h"

#include "core/Errors.h"
#include "export/ExportCommand.h"
#include "export/ExportLock.h"
#include "export/StagedFile.h"
#include "export/WorkingNames.h"

#include <QDir>
#include <optional>

namespace kinloom::exports {

namespace {
// Whether name is a working name that a run of stem's export leaves behind when it is killed.
bool isLeftBy(const QString& name, const QString& stem) {
    const QString file = stem + QStringLiteral(".csv");
    return name == working::lockName(stem) || working::isTemporaryName(name, file) ||
           working::isTemporaryName(name, working::journalName(stem));
}
} // namespace

void removeStaleFiles(const QString& folder, const Catalog& catalog) {
    const QDir dir(folder);
    // Listed once, whole, and compared by hand: the common case is a folder with nothing stale,
    // where no lock is taken at all.
    QStringList working;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.contains(QStringLiteral(".kinloom-"))) working << name;
    if (working.isEmpty()) return;
    for (const ExportCommand& command : catalog) {
        const QString stem = command.stem();
        bool stale = false;
        for (const QString& name : working)
            stale = stale || isLeftBy(name, stem);
        if (!stale) continue;
        std::optional<ExportLock> lock;
        try {
            lock.emplace(folder, stem);
        } catch (const FileError&) {
            continue; // another run is writing the export, or no lock can be made here
        }
        if (!lock->held()) continue;
        // Listed again under the lock: what a live run of the export made is gone by now.
        StagedFile::removeStale(dir.filePath(stem + QStringLiteral(".csv")));
        StagedFile::removeStale(dir.filePath(working::journalName(stem)));
    }
}

} // namespace kinloom::exports
