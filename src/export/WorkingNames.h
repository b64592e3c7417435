#pragma once

#include <QString>
#include <QStringView>

namespace kinloom::exports {

// The names of the files and folders an export makes for its own work beside its file in the
// output folder: temporary files, the journal of a set of files put in place, the folder the
// earlier files wait in meanwhile, and the lock that keeps a second run of the export away.
// Each carries the marker ".kinloom-" after the export's file name, which no user gives a file
// of their own ("FTDNA_Segments.csv.backup" is the user's, never the program's): only names that
// carry it are ever removed, moved back or followed.
namespace working {

// "<file>.kinloom-tmp-XXXXXX": a file being written, X six random ASCII letters and digits.
QString temporaryName(const QString& fileName);
// Whether name is a temporary name of fileName, as temporaryName makes them.
bool isTemporaryName(QStringView name, const QString& fileName);

// "<stem>.csv.kinloom-journal"
QString journalName(const QString& stem);
// "<stem>.csv.kinloom-earlier-XXXXXX": the folder the earlier files of a set wait in.
QString asideName(const QString& stem);
// Whether name is such a folder's name for stem.
bool isAsideName(QStringView name, const QString& stem);

// "<stem>.csv.kinloom-lock"
QString lockName(const QString& stem);

// Six random ASCII letters and digits.
QString randomSuffix();

} // namespace working
} // namespace kinloom::exports
