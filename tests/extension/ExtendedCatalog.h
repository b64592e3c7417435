#pragma once

#include "export/Catalog.h"
#include "export/ExportCommand.h"

#include <span>
#include <vector>

namespace kinloom::testing {

// A catalogue that owns its lists.
struct OwnedCatalog {
    std::vector<exports::Service> services;
    std::vector<exports::ExportCommand> commands;
    std::vector<schema::Step> schema;

    // The lists as a catalogue, through exports::checked (throws std::invalid_argument).
    exports::Catalog catalog() const;
};

// What an extension adds to a catalogue: services, each put before the service `before`
// (at the end when there is none of that word), exports, each put after the others of its
// service, and schema steps, put at the end.
struct Additions {
    std::span<const exports::Service> services;
    const char* before = nullptr;
    std::span<const exports::ExportCommand> commands;
    std::span<const schema::Step> schema;
};

// `base` with the additions in place, leaving out every addition that `base` already holds (a
// service of the same word, an export of the same item name or file stem, letter case ignored; a
// step that makes the same table, column or index): the entries it has are kept as they are, so
// that an extension still works once the program itself has the entry, and no menu or name is
// there twice.
OwnedCatalog extended(const exports::Catalog& base, const Additions& additions);

// The additions of the worked examples of docs/ARCHITECTURE.md, as the notes show them: one export
// more, "GedMatch → Triangulations" after GedMatch ICWs, read from a table of its own in the
// Segments layout; and one service more, "Kindred", before Other, with one export, Relatives, read
// from a table of its own; and the schema steps that give a database the two tables.
const Additions& workedExamples();

// The program's catalogue with the worked examples added.
const exports::Catalog& extendedCatalog();

} // namespace kinloom::testing
