#include "cli/MadeFolder.h"

#include "export/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace kinloom::cli {

namespace {
std::filesystem::path systemName(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(exports::systemPath(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Makes one folder whose parent is there; answers the system's reason when it cannot. What
// stands at the name already, a file say, is met as the system meets it ("File exists").
std::optional<QString> makeOne(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directory(systemName(folder), error);
    if (!error) return std::nullopt;
    return QString::fromLocal8Bit(error.message());
}
} // namespace

std::optional<QString> MadeFolder::make(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList missing; // deepest first
    for (QString folder = absolute; !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();) {
        missing << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    // One folder at a time, the shallowest first, so that the first failure gives its reason.
    for (auto folder = missing.crbegin(); folder != missing.crend(); ++folder) {
        if (const auto why = makeOne(*folder)) return why;
        made_.prepend(*folder);
    }
    if (QFileInfo(absolute).isDir()) return std::nullopt;
    // Something that is not a folder (or a link that leads nowhere) stands at the name.
    if (const auto why = makeOne(absolute)) return why;
    return QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message());
}

void MadeFolder::takeBack() {
    for (const QString& folder : std::as_const(made_))
        QDir().rmdir(folder); // refuses a folder that is not empty
    made_.clear();
}

} // namespace kinloom::cli
