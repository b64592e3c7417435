#pragma once

#include <QString>

#include <span>

namespace kinloom {
class App;
}

namespace kinloom::exports {

// One export command: its menu item name ("FTDNASegments"), service word ("FTDNA") and kind
// word ("Segments"). Its file is service + "_" + kind + ".csv".
struct ExportCommand {
    const char* itemName;
    const char* service;
    const char* kind;

    QString fileName() const;
};

// Every export the program offers, in menu order: services 23andMe, FTDNA, GedMatch, MyHeritage,
// Other; within each Relatives, Segments, ICWs, Trees.
std::span<const ExportCommand> catalog();
// The command of a menu item name, or of a file stem ("FTDNA_Segments"), ignoring letter case;
// nullptr when there is none.
const ExportCommand* findExport(const QString& itemNameOrStem);

// Runs one export command to its end, writing the status log as it goes. Errors that end the
// application (a file that cannot be written, a column the query lacks) propagate to the caller's
// boundary (App::RunGuarded); database errors are reported and count as an empty result.
void runExport(App& app, const ExportCommand& command);

} // namespace kinloom::exports
