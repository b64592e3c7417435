#pragma once

#include "db/Schema.h"
#include "export/Service.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <span>

namespace kinloom::exports {

struct ExportCommand;

// What a program offers: its services and their exports, both in menu order, and the schema steps
// that give a database every table they read. The front ends take it as a value, the program's own
// by default, so that a test can run them with a catalogue that has a service or an export more.
// Each export names its service by word, and the exports of a service follow one another, in the
// order of the services: iterating the services and then each one's exports gives the same order
// as iterating the exports.
struct Catalog {
    std::span<const Service> services;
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

// What makes a set of services and exports no catalogue, one line each: a service word or menu
// name used twice, a service without exports, an export of a service the catalogue does not have,
// an item name other than the service's prefix and the kind word, an item name or file stem used
// twice (letter case ignored, as the tool ignores it), an export away from its service's others.
// Empty when there is nothing.
QStringList faultsOf(const Catalog& catalog);
// The catalogue itself when faultsOf finds nothing; otherwise throws std::invalid_argument, whose
// message names every fault. Every catalogue a program is given is made through it, so that no
// menu or name is there twice.
const Catalog& checked(const Catalog& catalog);

// The program's own: the services of services(), every export in menu order (within each service
// Relatives, Segments, ICWs, Trees) and the program's schema. Menus, their handlers, the
// command-line tool's names and its help are all made from it.
const Catalog& catalog();

} // namespace kinloom::exports
