#include "export/FileSet.h"

#include "core/CreatedRights.h"
#include "core/Errors.h"
#include "export/FileFailure.h"
#include "export/PlainEntries.h"
#include "export/StagedFile.h"
#include "export/WindowsPath.h"
#include "export/WorkingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kinloom::exports {

namespace {

// What the journal says about one step of putting files in place.
struct Journal {
    bool done = false;   // every new file is in place; only the earlier ones are left to remove
    QString aside;       // the folder, beside the files, that holds the earlier files moved aside
    QStringList earlier; // the export's files when the step began
    QStringList fresh;   // the names the new files take
};

// Windows names ignore letter case: "ftdna_segments.csv" there is the file "FTDNA_Segments.csv".
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity NameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity NameCase = Qt::CaseSensitive;
#endif

QString wholeName(const QString& stem) {
    return stem + QStringLiteral(".csv");
}

// A journal lists two names for every part of a set: this bound is met by no set of fewer than
// some three million parts, and keeps whatever stands at the journal's name from filling the
// memory.
constexpr qint64 JournalLimit = qint64(256) << 20;

QString journalPath(const QDir& dir, const QString& stem) {
    return dir.filePath(working::journalName(stem));
}

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(systemPath(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Something stands at the path: a file, a folder, or a link, even one that leads nowhere.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A file or a link (to anything): what an export may have put at one of its names.
bool fileOrLink(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() || info.isFile();
}

// Renames from onto to in one step, replacing a file or link there (never what a link points
// to). A failure names `named`: the file the user knows.
void move(const QString& from, const QString& to, const QString& named, const char* what) {
#ifdef Q_OS_WIN
    if (!::MoveFileExW(reinterpret_cast<LPCWSTR>(systemPath(from).utf16()),
                       reinterpret_cast<LPCWSTR>(systemPath(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failFile(what, named, qt_error_string(int(::GetLastError())));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failFile(what, named, qt_error_string(errno));
#endif
}

void removeOrThrow(const QString& path, const char* what) {
    QFile file(path);
    if (!file.remove()) failFile(what, path, file.errorString());
}

// The names of the export's files in the folder now: files and links only, as a folder at one of
// the names is nobody's export.
QStringList ownEntries(const QDir& dir, const QString& stem) {
    QStringList own;
    // The folder is listed whole, with no wildcard filter: isOwnName alone decides, and no regular
    // expression runs on an export's thread (see StagedFile::removeStale).
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (isOwnName(name, stem) && fileOrLink(dir.filePath(name))) own << name;
    return own;
}

// Writes through to the disk which names the folder holds, so that a rename survives a crash.
void syncFolder(const QDir& dir) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(dir);
#endif
}

QByteArray encode(const Journal& journal) {
    QByteArray text = journal.done ? "done\n" : "begun\n";
    text += "aside " + journal.aside.toUtf8() + '\n';
    for (const QString& name : journal.earlier)
        text += "earlier " + name.toUtf8() + '\n';
    for (const QString& name : journal.fresh)
        text += "new " + name.toUtf8() + '\n';
    return text;
}

// Reads a journal back; nothing when it is not one this program wrote for this export. Names
// that are not the export's own are refused, so that a planted journal moves nothing else.
std::optional<Journal> decode(const QByteArray& text, const QString& stem) {
    Journal journal;
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || !lines.last().isEmpty()) return std::nullopt;
    lines.removeLast();
    if (lines[0] != "begun" && lines[0] != "done") return std::nullopt;
    journal.done = lines[0] == "done";
    if (!lines[1].startsWith("aside ")) return std::nullopt;
    journal.aside = QString::fromUtf8(lines[1].mid(6));
    if (!working::isAsideName(journal.aside, stem)) return std::nullopt;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QString name;
        if (line.startsWith("earlier "))
            journal.earlier << (name = QString::fromUtf8(line.mid(8)));
        else if (line.startsWith("new "))
            journal.fresh << (name = QString::fromUtf8(line.mid(4)));
        if (!isOwnName(name, stem)) return std::nullopt;
    }
    return journal;
}

void writeJournal(const QDir& dir, const QString& stem, const Journal& journal) {
    const QString path = journalPath(dir, stem);
    StagedFile file(path);
    file.write(encode(journal));
    file.finish();
    move(file.temporaryPath(), path, path, "Could not save");
    file.release();
    syncFolder(dir);
}

// Brings the earlier files back from the aside folder: the new files at names that were free
// go, the earlier ones moved aside return over the new ones at their names.
void undo(const QDir& dir, const Journal& journal) {
    const QSet<QString> earlier(journal.earlier.begin(), journal.earlier.end());
    for (const QString& name : journal.fresh)
        if (!earlier.contains(name) && fileOrLink(dir.filePath(name)))
            removeOrThrow(dir.filePath(name), "Could not restore");
    const QString aside = dir.filePath(journal.aside);
    for (const QString& name : journal.earlier) {
        const QString movedAside = aside + QLatin1Char('/') + name;
        if (fileOrLink(movedAside))
            move(movedAside, dir.filePath(name), dir.filePath(name), "Could not restore");
    }
    dir.rmdir(journal.aside);
}

// Removes the earlier files moved aside, once the new ones are in place, and then the folder
// if nothing else is in it: only the names the journal lists, links as links.
void removeAside(const QDir& dir, const Journal& journal) {
    const QString aside = dir.filePath(journal.aside);
    for (const QString& name : journal.earlier) {
        const QString movedAside = aside + QLatin1Char('/') + name;
        if (fileOrLink(movedAside)) QFile::remove(movedAside);
    }
    dir.rmdir(journal.aside);
}

void removeLeftovers(const QDir& dir, const QString& stem) {
    StagedFile::removeStale(dir.filePath(wholeName(stem)));
    StagedFile::removeStale(journalPath(dir, stem));
}

} // namespace

bool isOwnName(const QString& name, const QString& stem) {
    if (name.compare(wholeName(stem), NameCase) == 0) return true;
    const QString csv = QStringLiteral(".csv");
    if (!name.startsWith(stem + QLatin1Char('_'), NameCase) || !name.endsWith(csv, NameCase))
        return false;
    const QStringView number =
        QStringView(name).mid(stem.size() + 1, name.size() - stem.size() - 1 - csv.size());
    // Decimal digits without a leading zero, and no more than 64 bits can hold.
    if (number.isEmpty() || number.size() > 20 || number.front() == QLatin1Char('0')) return false;
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool fits = false;
    static_cast<void>(number.toULongLong(&fits));
    return fits;
}

void replaceFileSet(const QString& folder, const QString& stem,
                    const std::vector<FinishedFile>& files,
                    const std::function<void(const QString&)>& complain) {
    const QDir dir(folder);
    const QStringList earlier = ownEntries(dir, stem);
    for (const FinishedFile& file : files) {
        // An earlier file's rights go to its successor, as far as the file system keeps rights
        // (FAT keeps none, and that is no fault); a new file, a link's successor included, is
        // readable by everyone and writable by its owner only.
        const QString target = dir.filePath(file.name);
        const QFileInfo info(target);
        if (!info.isSymLink() && info.isFile())
            QFile::setPermissions(file.temporaryPath, QFile::permissions(target));
        else if (!QFile::setPermissions(file.temporaryPath,
                                        FileMethods::createdRights(CreatedKind::File)) &&
                 complain)
            complain(FileMethods::permissionsFailedMessage());
    }

    // One file in place of the same name, or of nothing: a single rename is the whole step.
    if (files.size() == 1 && (earlier.isEmpty() || earlier == QStringList{files.front().name})) {
        const QString target = dir.filePath(files.front().name);
        move(files.front().temporaryPath, target, target, "Could not save");
        return;
    }

    Journal journal;
    do
        journal.aside = working::asideName(stem);
    while (taken(dir.filePath(journal.aside)));
    journal.earlier = earlier;
    for (const FinishedFile& file : files)
        journal.fresh << file.name;
    writeJournal(dir, stem, journal);

    const QString aside = dir.filePath(journal.aside);
    std::error_code error;
    std::filesystem::create_directory(fsPath(aside), error);
    if (error) {
        QFile::remove(journalPath(dir, stem));
        failFile("Could not save", dir.filePath(wholeName(stem)),
                 QString::fromStdString(error.message()));
    }
    try {
        for (const QString& name : earlier)
            move(dir.filePath(name), aside + QLatin1Char('/') + name, dir.filePath(name),
                 "Could not save");
        for (const FinishedFile& file : files)
            move(file.temporaryPath, dir.filePath(file.name), dir.filePath(file.name),
                 "Could not save");
        // The step is done once the journal says so; until then a restore undoes it.
        Journal done = journal;
        done.done = true;
        writeJournal(dir, stem, done);
    } catch (const FileError&) {
        // The earlier files come back; should even that fail, the journal stays, so that the next
        // run tries again. The first failure is the one to tell.
        try {
            undo(dir, journal);
            QFile::remove(journalPath(dir, stem));
            syncFolder(dir);
        } catch (const FileError&) {
        }
        throw;
    }

    removeAside(dir, journal);
    QFile::remove(journalPath(dir, stem));
    syncFolder(dir);
}

bool restoreFileSet(const QString& folder, const QString& stem) {
    const QDir dir(folder);
    const QString path = journalPath(dir, stem);
    if (!taken(path)) return false;
    const QString file = dir.filePath(wholeName(stem));
    const auto refuse = [&](const QString& what) {
        failFile("Could not restore", file,
                 QDir::toNativeSeparators(what) +
                     QStringLiteral(" is not a journal this program wrote; nothing was changed"));
    };
    const PlainFile read = readPlainFile(path, JournalLimit);
    if (read.status == PlainFile::Status::Failed) failFile("Could not restore", file, read.error);
    if (read.status != PlainFile::Status::Read) refuse(path);
    const std::optional<Journal> journal = decode(read.bytes, stem);
    if (!journal) refuse(path);
    // The folder the earlier files wait in is followed only where the program made it: a real
    // folder inside the output folder, never a link that leads elsewhere.
    const QString aside = dir.filePath(journal->aside);
    if (taken(aside) && !isRealFolder(aside)) refuse(path);
    const bool restored = !journal->done;
    if (journal->done)
        removeAside(dir, *journal);
    else
        undo(dir, *journal);
    QFile::remove(path);
    removeLeftovers(dir, stem);
    syncFolder(dir);
    return restored;
}

} // namespace kinloom::exports
