#pragma once

#include "export/ExportPlan.h"

namespace kinloom::exports {

// An ICWs export: which column fills which field of an ICW. The second key loses its quotes
// unless told otherwise; a null column name leaves its field at its start value.
struct IcwsSource {
    const char* query;
    const char* relativeId1;
    const char* relativeId2;
    const char* totalCMs = nullptr;
    const char* totalSegments = nullptr;
    Progress progress = Progress::None;
    bool secondKeyKeepsQuotes = false;
    // The query orders the rows by both keys; a pair equal (ignoring letter case) to the pair
    // before it is left out.
    bool dropRepeatedPairs = false;
};

ExportPlan planFor(const IcwsSource& source);

} // namespace kinloom::exports
