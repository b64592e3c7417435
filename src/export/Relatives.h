#pragma once

#include "export/ExportPlan.h"
#include "export/RelativeRecord.h"
#include "export/Treatments.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kinloom::exports {

// How one column of a row reaches one field of a Relative.
struct RelativeRule {
    enum class Read {
        Text,              // through a treatment into a text field
        Double,            // as a double
        AndMeCentimorgans, // as a double: 23andMe stores a share of the genome, times 3720 and by 2
        Integer,           // as a 64-bit integer
        Flag,              // as a boolean: one text when true, another (or nothing) when false
    };
    const char* column;
    Read read;
    std::string Relative::*text = nullptr;
    treatments::Treatment treatment = nullptr;
    double Relative::*real = nullptr;
    std::int64_t Relative::*integer = nullptr;
    const char* whenTrue = nullptr;
    const char* whenFalse = nullptr; // nullptr: a false flag leaves the field as it is
};

// The rules of a mapping, one a line of the catalogue.
namespace relatives {
RelativeRule text(std::string Relative::*field, const char* column,
                  treatments::Treatment treatment);
RelativeRule real(double Relative::*field, const char* column,
                  RelativeRule::Read read = RelativeRule::Read::Double);
RelativeRule integer(std::int64_t Relative::*field, const char* column);
RelativeRule flag(std::string Relative::*field, const char* column, const char* whenTrue,
                  const char* whenFalse);
} // namespace relatives

// A Relatives export: its query and which column fills which field, applied in this order. Fields
// that no rule names keep their start value (empty text, 0, 0.0). Every row is written.
struct RelativesSource {
    const char* query;
    std::vector<RelativeRule> rules;
    QueryShape shape = QueryShape::Scan; // the joins say how they find their rows
};

ExportPlan planFor(const RelativesSource& source);

} // namespace kinloom::exports
