#pragma once

#include "export/CsvWriter.h"

#include <QString>

#include <cstdint>
#include <string>

namespace kinloom::exports {

// One in-common-with pair of an ICWs file.
class ICW {
public:
    virtual ~ICW() = default;
    virtual void toCSV(CsvWriter& out) const;
    virtual QString toHeader() const;

    std::string RelativeId1;
    std::string RelativeId2;
    double TotalCMS = 0.0;
    std::int64_t TotalSegments = 0;
    double LargestSegment = 0.0;
};

} // namespace kinloom::exports
