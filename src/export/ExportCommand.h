#pragma once

#include "export/Icws.h"
#include "export/Relatives.h"
#include "export/Segments.h"
#include "export/Trees.h"

#include <QString>
#include <variant>

namespace kinloom::exports {

// The family of an export, with everything in which that export differs from the others of its
// family: query, columns and mapping.
using ExportSource =
    std::variant<RelativesSource, SegmentsSource, IcwsSource, WalkedTreesSource, CopiedTreesSource>;

// One export command: its menu item name ("FTDNASegments": the service's item prefix and the kind
// word), the word of its service in the catalogue ("FTDNA"), kind word ("Segments") and source. Its
// file is service + "_" + kind + ".csv".
struct ExportCommand {
    const char* itemName;
    const char* service;
    const char* kind;
    ExportSource source;

    QString fileName() const;
    QString stem() const; // the file name without ".csv": the command-line tool's name for it
};

} // namespace kinloom::exports
