#pragma once

#include "cli/Jobs.h"
#include "export/Catalog.h"
#include "export/ExportCommand.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kinloom::cli {

// --progress: auto shows the progress display when standard error is a terminal and standard
// output is no pipe.
enum class ProgressMode { Auto, Always, Never };

struct Invocation {
    bool help = false;
    bool version = false;
    QString database;
    QString outputFolder;
    std::vector<const exports::ExportCommand*> exports; // in the order they run
    std::optional<qint64> splitLines;                   // --split-lines: records per part
    int jobs = 0;                                       // --jobs; 0: one per core
    ProgressMode progress = ProgressMode::Auto;         // --progress
    bool byteOrderMark = false;                         // --bom
    bool list = false;                                  // --list
    bool check = false;                                 // --check
};

// Reads the arguments (program name excluded) by the table of options (OptionTable.h); export
// names are the catalogue's, each export taken once. Throws UsageError for anything it cannot
// take.
Invocation parseArguments(const QStringList& arguments,
                          const exports::Catalog& catalog = exports::catalog());

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString helpText(const exports::Catalog& catalog = exports::catalog());

} // namespace kinloom::cli
