#include "cli/MadeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace kinloom::cli {

bool MadeFolder::make(const QString& path) {
    QStringList missing;
    for (QString folder = QFileInfo(path).absoluteFilePath(); !QFileInfo::exists(folder);) {
        missing << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    const bool made = QDir().mkpath(path) && QFileInfo(path).isDir();
    for (const QString& folder : missing)
        if (QFileInfo(folder).isDir()) made_ << folder;
    return made;
}

void MadeFolder::takeBack() {
    for (const QString& folder : std::as_const(made_))
        QDir().rmdir(folder); // refuses a folder that is not empty
    made_.clear();
}

} // namespace kinloom::cli
