#pragma once

#include "export/Catalog.h"

namespace kinloom::testing {

// The program's catalogue with the worked example of docs/ARCHITECTURE.md added as the notes show
// it: "GedMatch → Triangulations" after GedMatch ICWs, read from a table of its own in the
// Segments layout, and the schema step that gives a database that table.
const exports::Catalog& extendedCatalog();

} // namespace kinloom::testing
