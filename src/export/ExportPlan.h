#pragma once

#include "db/QueryTuning.h"
#include "db/RowSet.h"
#include "export/CsvWriter.h"
#include "export/ExportContext.h"

#include <QString>
#include <functional>
#include <memory>
#include <string_view>

namespace kinloom::exports {

// When a run appends its progress dots.
enum class Progress {
    None,
    EveryThousandRead,          // after the 1000th, 2000th, ... row read
    BeforeEveryThousandWritten, // before a row, whenever the lines written so far are 0, 1000, ...
    EveryHundredTrees,          // after a tree whose base person was found, when the trees counted
                                // so far are 0, 100, 200, ...; the window is redrawn otherwise
};

// What one row gave.
enum class RowOutcome {
    Skipped, // nothing written: a row the filter drops, a tree row without base person
    Written, // written but not counted: a tree whose base person is withheld
    Counted, // written and counted: a line, or a tree
};

// Writes the line (or, for a walked tree, the lines) of the current row. Built once per run from
// the first row, so column names are resolved once and every row is read by index.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual RowOutcome write(const RowSet& row, CsvWriter& out) = 0;
    // Where writing a row may first read other data whole (a walk reads its person table with the
    // first tree that needs it), the writer tells `told` as that reading starts
    // (RunStage::Persons) and once it is over (RunStage::Rows). Writers that read nothing else
    // tell nothing.
    virtual void tellStages(std::function<void(RunStage)> told) { static_cast<void>(told); }
};

// What a family gives the one export run: everything in which one export differs from another.
struct ExportPlan {
    QString query;
    QString header;
    // Makes the row writer from the first row; may run lookups of its own (throws DatabaseError).
    std::function<std::unique_ptr<RowWriter>(ExportContext& context, const RowSet& first)> bind;
    Progress progress = Progress::None;
    QueryShape shape = QueryShape::Scan;
    QString notice = {};           // appended, with an end of line, before the status line
    QString secondStatusLine = {}; // appended, with an end of line, after the status line
    // A query without rows leaves an empty file (no header) instead of no file.
    bool emptyResultLeavesEmptyFile = false;
    // The line of dots is ended with its own line break before the closing report.
    bool endsDotLine = false;
    // A query that counts the rows cheaply, for the progress hook's total; empty: not known.
    QString countQuery = {};
    // Where a file is written in parts, consecutive rows with the same value in this column
    // (compared byte for byte) go to one part: a part never begins between them. Empty: each row
    // stands alone, as a walked tree does, whose lines one row writes.
    std::string_view keepTogether = {};
};

} // namespace kinloom::exports
