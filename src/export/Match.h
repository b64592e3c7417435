#pragma once

#include "export/CsvWriter.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace kinloom::exports {

// One shared chromosome segment of a Segments file.
class Match {
public:
    void toCSV(CsvWriter& out) const;
    QString toHeader() const;

    std::int64_t Chr = 0;
    double cMs = 0.0;
    std::int64_t EndPoint = 0;
    // The keys view the current row's bytes: a Match is written before its row set moves on.
    std::string_view RelativeId1;
    std::string_view RelativeId2;
    std::int64_t SNPs = 0;
    std::int64_t StartPoint = 0;
};

} // namespace kinloom::exports
