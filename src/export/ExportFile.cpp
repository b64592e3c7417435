#include "export/ExportFile.h"

#include "app/App.h"
#include "app/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kinloom::exports {

ExportFile::ExportFile(const QString& path, Complaint complain)
    : path_(path), complain_(std::move(complain)), file_(path), existed_(QFileInfo::exists(path)) {
    removeStaleTemporaryFiles(path);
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
    if (existed_) return;
    if (!QFile::setPermissions(path_, FileMethods::createdRights(false)) && complain_)
        complain_(FileMethods::permissionsFailedMessage());
}

void ExportFile::removeStaleTemporaryFiles(const QString& path) {
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QDir dir = target.absoluteDir();
    const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(name) +
                                 QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QStringList candidates = dir.entryList({name + QStringLiteral(".??????")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& candidate : candidates)
        if (own.match(candidate).hasMatch()) QFile::remove(dir.filePath(candidate));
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
