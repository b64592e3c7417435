#pragma once

#include <QFileDevice>
#include <QString>
#include <functional>
#include <vector>

namespace kinloom::exports {

// The names one export owns in its output folder: its file "<stem>.csv" and the parts of a split
// run "<stem>_<n>.csv", with n as the program writes it (decimal, no leading zero, within 64
// bits); on Windows in any letter case, as names there ignore it. Nothing else there is ever
// replaced or removed, however much it looks alike.
bool isOwnName(const QString& name, const QString& stem);

// A finished file under its temporary name, and the name it is to take in the folder.
struct FinishedFile {
    QString temporaryPath;
    QString name;
};

// Puts an export's finished files in place of every file and link the export owns in the folder,
// as one step: afterwards the folder holds exactly the new files, or, when a rename fails, the
// earlier ones exactly as they were (and FileError "Could not save <file>: <reason>" is thrown).
// A link at one of the names is replaced, never followed. An earlier file keeps its rights; a new
// one gets those of a created file (complain is told when they cannot be set).
//
// Where more than one name changes, the earlier files are moved aside into a folder of their
// own first, and a journal "<stem>.csv.kinloom-journal" beside them records the step until it is
// done, so that a run killed halfway can be undone by restoreFileSet.
void replaceFileSet(const QString& folder, const QString& stem,
                    const std::vector<FinishedFile>& files,
                    const std::function<void(const QString&)>& complain);

// Finishes what a run killed while putting its files in place left: brings the earlier files
// back, or, when every new file was already in place, removes what the earlier ones left. Answers
// true when the earlier files were brought back. Throws FileError when that fails; the journal
// then stays for the next try.
bool restoreFileSet(const QString& folder, const QString& stem);

} // namespace kinloom::exports
