/*
 * Writes one ICW as a CSV row, its five fields in the order toHeader names them.
 */
#include "export/IcwRecord.h"

namespace kinloom::exports {

void ICW::toCSV(CsvWriter& out) const {
    out.text(RelativeId1);
    out.text(RelativeId2);
    out.number(TotalCMS);
    out.number(TotalSegments);
    out.number(LargestSegment);
}

QString ICW::toHeader() const {
    return QStringLiteral("Relative Key 1,Relative Key 2,Total cMs,Segments,Largest Segment");
}

} // namespace kinloom::exports
