#pragma once

#include "db/Schema.h"

#include <QString>
#include <cstddef>
#include <span>

namespace kinloom::exports {

struct ExportCommand;

// What a program offers: its exports in menu order, and the schema steps that give a database
// every table they read. The front ends take it as a value, the program's own by default, so that
// a test can run them with a catalogue that has an export more.
struct Catalog {
    std::span<const ExportCommand> commands;
    std::span<const schema::Step> schema;

    // A range over the commands (defined where ExportCommand is complete).
    std::span<const ExportCommand>::iterator begin() const;
    std::span<const ExportCommand>::iterator end() const;
    std::size_t size() const { return commands.size(); }
    // The command of a menu item name, or of a file stem ("FTDNA_Segments"), ignoring letter
    // case; nullptr when there is none.
    const ExportCommand* find(const QString& itemNameOrStem) const;
};

// The program's own: every export in menu order (services 23andMe, FTDNA, GedMatch, MyHeritage,
// Other; within each Relatives, Segments, ICWs, Trees) and the program's schema. Menus, their
// handlers, the command-line tool's names and its help are all made from it.
const Catalog& catalog();

} // namespace kinloom::exports
