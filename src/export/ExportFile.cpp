#include "export/ExportFile.h"

#include "app/App.h"
#include "app/Errors.h"

#include <QFileInfo>

namespace kinloom::exports {

ExportFile::ExportFile(const QString& path)
    : path_(path), file_(path), existed_(QFileInfo::exists(path)) {
    // Never write into the target directly, even where a temporary file cannot be made.
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly))
        throw FileError("Could not create " + path.toStdString() + ": " +
                        file_.errorString().toStdString());
}

void ExportFile::commit() {
    if (!file_.commit())
        throw FileError("Could not save " + path_.toStdString() + ": " +
                        file_.errorString().toStdString());
    if (!existed_) FileMethods::ApplyCreatedPermissions(path_, false);
}

} // namespace kinloom::exports
