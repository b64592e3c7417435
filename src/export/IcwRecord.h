#pragma once

#include "export/CsvWriter.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace kinloom::exports {

// One in-common-with pair of an ICWs file.
class ICW {
public:
    void toCSV(CsvWriter& out) const;
    QString toHeader() const;

    // The keys view the current row's bytes (or a cleaned copy held by the writer): an ICW is
    // written before its row set moves on.
    std::string_view RelativeId1;
    std::string_view RelativeId2;
    double TotalCMS = 0.0;
    std::int64_t TotalSegments = 0;
    double LargestSegment = 0.0;
};

} // namespace kinloom::exports
