/*
 * Writes one Match as a CSV row, its seven fields in the order toHeader names them, the two keys
 * first.
 */
#include "export/Match.h"

namespace kinloom::exports {

void Match::toCSV(CsvWriter& out) const {
    out.text(RelativeId1);
    out.text(RelativeId2);
    out.number(Chr);
    out.number(StartPoint);
    out.number(EndPoint);
    out.number(cMs);
    out.number(SNPs);
}

QString Match::toHeader() const {
    return QStringLiteral("Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs");
}

} // namespace kinloom::exports
