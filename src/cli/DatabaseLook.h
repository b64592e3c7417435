#pragma once

#include "export/Catalog.h"
#include "export/ExportCommand.h"

#include <QString>
#include <functional>
#include <vector>

namespace kinloom::cli {

// Where --list and --check print: their report to standard output, messages to standard error
// (each text ends its own lines).
struct LookOutput {
    std::function<void(const QString&)> out;
    std::function<void(const QString&)> err;
};

// Both open the database for reading only and run no schema step: the file, its folder and
// every other file stay as they were. Each answers the exit status.

// --list: a line naming the database (and one more when it can only be read), then one line per
// export named, in menu order: its file, the tables it reads and whether each is there, and the
// rows or trees it would read where one count gives them. 0, or 1 after a database error.
int listExports(const QString& database, const std::vector<const exports::ExportCommand*>& commands,
                const exports::Catalog& catalog, const LookOutput& print);

// --check: SQLite's quick check of the whole file, one line per problem it reports (or one line
// saying that it found none). 0 when it found none, 1 when it found damage or could not run.
int checkDatabase(const QString& database, const LookOutput& print);

} // namespace kinloom::cli
