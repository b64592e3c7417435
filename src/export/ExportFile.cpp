#include "export/ExportFile.h"

#include "core/UserInterface.h"
#include "export/FileSet.h"

#include <QFileInfo>

namespace kinloom::exports {

namespace {
// A run that was killed leaves its temporary file "<file>.XXXXXX" beside the target; the next run
// of the same export removes it before it makes its own.
QString clearedForStaging(const QString& path) {
    StagedFile::removeStale(path);
    return path;
}
} // namespace

ExportFile::ExportFile(const QString& path, Complaint complain)
    : path_(path), complain_(std::move(complain)), file_(clearedForStaging(path)) {}

void ExportFile::commit() {
    file_.finish();
    const QFileInfo target(path_);
    QString stem = target.fileName();
    if (stem.endsWith(QStringLiteral(".csv"))) stem.chop(4);
    replaceFileSet(target.path(), stem, {{file_.temporaryPath(), target.fileName()}}, complain_);
    file_.release();
}

ExportFile::Complaint shownTo(UserInterface& ui) {
    return [&ui](const QString& message) { showMessage(ui, message); };
}

OutputFactory exportFiles(ExportFile::Complaint complain) {
    return [complain = std::move(complain)](const QString& path) {
        return std::make_unique<ExportFile>(path, complain);
    };
}

} // namespace kinloom::exports
