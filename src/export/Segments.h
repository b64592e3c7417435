#pragma once

#include "export/ExportPlan.h"

namespace kinloom::exports {

// A Segments export: which column fills which field of a Match; every value goes in unchanged,
// and a row whose chromosome number is not above 0 is left out.
struct SegmentsSource {
    const char* query;
    const char* relativeId1;
    const char* relativeId2;
    const char* chr;
    const char* startPoint;
    const char* endPoint;
    const char* cMs;
    const char* snps;
    const char* notice = nullptr; // appended to the status log before the run
};

ExportPlan planFor(const SegmentsSource& source);

} // namespace kinloom::exports
