#pragma once

#include "app/App.h"
#include "cli/CommandLine.h"
#include "cli/ConcurrentExports.h"
#include "cli/ConsoleUserInterface.h"
#include "cli/ExitStatus.h"
#include "cli/MadeFolder.h"
#include "cli/ProgressDisplay.h"
#include "cli/StopSignals.h"
#include "core/StatusLog.h"
#include "export/Catalog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace kinloom::cli {

// A run of the tool is five steps: parse, check, open, run, close. A step that ends the run
// answers its exit status, having printed why.

// Parse: the arguments as the system gave them (givenBytes, where it gives bytes: an argument Qt
// could not read as it is, bytes that are not UTF-8, is refused), then the options. --help and
// --version are answered here.
std::variant<Invocation, int> parseStep(const QStringList& arguments,
                                        const std::vector<QByteArray>& givenBytes,
                                        const exports::Catalog& catalog);

// Where a checked run reads and writes.
struct Destination {
    QString shownDatabase; // the database as messages name it: as given, the system's separators
    QString outputFolder;  // absolute, with the system's separators; it exists
};

// Check: names that read back, a database that is a file, and the output folder, made when
// missing (madeFolder takes that back when a later step ends the run before any export). --check
// and --list look at the database here and end the run, writing nothing.
std::variant<Destination, int> checkStep(const Invocation& run, const exports::Catalog& catalog,
                                         MadeFolder& madeFolder);

// The objects that live from the open to the close, made in the order in which they must outlive
// each other: the display first, as everything after it may print through it.
class ExtractSession {
public:
    ExtractSession(const Invocation& run, Destination destination, const exports::Catalog& catalog);
    ExtractSession(const ExtractSession&) = delete;
    ExtractSession& operator=(const ExtractSession&) = delete;

    // Open: the database, its schema step and what a database opened for reading only lacks; then
    // the status log becomes the program's output. Answers the exit status when the run ends here.
    std::optional<int> open(MadeFolder& madeFolder);
    // Run: what killed runs left in the folder, then the exports, several at a time when the run
    // asks for more than one worker and a second connection opens, else in turn.
    JobsEnd run();
    // Close: the close-time upkeep (a failure is a note), then the exit status from how the run
    // ended, a stop signal and the messages shown.
    int close(JobsEnd ended);

    // How many exports run at once (at most one per export).
    int workers() const { return workers_; }

private:
    JobsEnd runInTurn();
    void noteUpkeep(std::optional<QString> failure);

    const Invocation& run_;
    const Destination destination_;
    const exports::Catalog& catalog_;
    const int workers_;
    ProgressDisplay display_;
    StopSignals stopSignals_;
    ConsoleUserInterface ui_;
    StatusLog log_;
    App app_;
    // The first failure of the close-time upkeep on any connection that ran exports: the note is
    // the same whichever connections ran the queries.
    std::optional<QString> upkeepFailure_;
};

} // namespace kinloom::cli
