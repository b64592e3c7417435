#pragma once

#include "db/QueryTuning.h"
#include "db/RowSet.h"
#include "export/CsvWriter.h"
#include "export/ExportCatalog.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kinloom {
class App;
}

namespace kinloom::exports {

class ExportFile;

// When a command appends its progress dots.
enum class Progress {
    None,
    EveryThousandRead,          // after the 1000th, 2000th, ... row read
    BeforeEveryThousandWritten, // before a row, whenever the lines written so far are 0, 1000, ...
};

// Fills one record from the current row and writes its line. Built once per run from the first
// row, so column names are resolved once and every row is read by index.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Answers false when the family's row filter drops the row (no line, not counted).
    virtual bool write(const RowSet& row, CsvWriter& out) = 0;
};

// What a family gives the one export procedure: query, header, mapping, filter and progress.
struct StandardExport {
    const ExportCommand& command;
    QString query;
    QString header;
    std::function<std::unique_ptr<RowWriter>(const RowSet&)> bind;
    Progress progress = Progress::None;
    QString notice = {};                    // appended, with an end of line, before the status line
    QueryShape shape = QueryShape::Lookups; // how the query reaches its rows
};

// Thrown inside a run when its stop hook asks it to stop; the run drops its unfinished file.
struct ExportStopped {};

// Settings for a family's query on the live connection (see QueryTuning); none while closing.
QueryTuning tuneQuery(App& app, QueryShape shape);

// The procedure every export follows: status line, wait cursor, one query, nothing-found report
// or a whole file of header and rows, the closing report, the pointing-hand cursor.
void runStandardExport(App& app, const StandardExport& plan);

// Steps shared with the exports that walk their data differently (the ancestor trees).
void announce(App& app, const ExportCommand& command); // status line, wait cursor, redraw
void reportNothingFound(App& app, const ExportCommand& command);
std::unique_ptr<ExportFile> createExportFile(App& app, const ExportCommand& command);
void appendDot(App& app);
void finish(App& app, qint64 count); // closing report and pointing-hand cursor
// The end of a run that was stopped or failed halfway: its file was dropped, the earlier file
// stays. Ends a line of dots when asked to, then "<file> not written" and the closing report.
void reportNotWritten(App& app, const ExportCommand& command, bool endDotLine);
// Throws ExportStopped when the run has been asked to stop.
void checkStop(const App& app);
void writeHeader(CsvWriter& out, const QString& header);

// The entry of a family's table of sources that belongs to the command (matched by item name).
template <typename Source, typename Sources>
const Source& sourceFor(const Sources& sources, const ExportCommand& command) {
    for (const Source& source : sources)
        if (std::string_view(source.itemName) == command.itemName) return source;
    throw std::logic_error(std::string("No such export in this family: ") + command.itemName);
}

} // namespace kinloom::exports
