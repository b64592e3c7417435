#pragma once

#include "SampleDb.h"

namespace kinloom::testing {

// GM_Triangulation's rows as the data-gathering program would store them; the one on chromosome 0
// is left out of the file, as every Segments export leaves such rows out.
extern const char kTriangulationRows[];

// What the sample database maker makes for the extended catalogue: its services and schema, and
// the program's parts with the worked examples' rows (the GedMatch part followed by the
// triangulation rows, and the Kindred part).
sampledb::Contents extendedContents();

} // namespace kinloom::testing
