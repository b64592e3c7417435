#pragma once

#include "export/CsvWriter.h"

#include <QString>
#include <cstdint>
#include <string>

namespace kinloom::exports {

// One DNA match of a Relatives file. Texts hold UTF-8 bytes, written as they stand. BirthYear and
// Relationship are filled by the 23andMe export but never written; RelativeLocation,
// SecondaryKey and UserDefined are neither filled nor written.
class Relative {
public:
    void toCSV(CsvWriter& out) const;
    QString toHeader() const;

    std::int64_t BirthYear = 0;
    std::string ContactName;
    std::string Email;
    std::string Ethnicity;
    std::string Family_Tree;
    double LargestSegment = 0.0;
    std::string Locations;
    std::string Maternal_Halogroup;
    std::string Notes;
    std::string Paternal_Halogroup;
    std::string PrimaryKey;
    std::string ProfileKey;
    std::string ProfileURL;
    std::string Relationship;
    std::string RelativeLocation;
    std::string RelativeName;
    std::string SecondaryKey;
    std::string Sex;
    std::string Side;
    std::string SurnameList;
    double TotalCMS = 0.0;
    std::int64_t TotalSegments = 0;
    std::string UserDefined;
};

} // namespace kinloom::exports
