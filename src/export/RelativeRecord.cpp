/*
 * Writes one Relative as a CSV line and supplies the header line that names its columns. The order
 * of the calls in toCSV must match the header's titles one for one, or values land under the wrong
 * title.
 */
#include "export/RelativeRecord.h"

namespace kinloom::exports {

void Relative::toCSV(CsvWriter& out) const {
    out.text(ProfileKey);
    out.text(PrimaryKey);
    out.text(RelativeName);
    out.text(ContactName);
    out.text(Sex);
    out.text(Side);
    out.text(Email);
    out.text(Maternal_Halogroup);
    out.text(Paternal_Halogroup);
    // The three measures go through number(); every other field goes through text(), in the same
    // order as the header.
    out.number(TotalCMS);
    out.number(TotalSegments);
    out.number(LargestSegment);
    out.text(Family_Tree);
    out.text(ProfileURL);
    out.text(Notes);
    out.text(Ethnicity);
    out.text(Locations);
    out.text(SurnameList);
}

QString Relative::toHeader() const {
    // The titles are what the importing tool matches on, misspellings included.
    return QStringLiteral("Profile Key,Relative Key,Relative Name,Contact Name,Gender,Side,Email,"
                          "Maternal Halogroup,Paternal_Halogroup,Shared cMs,Segments,"
                          "Longest Segment,Family Tree URL,Profile URL,Notes,Hertiage,"
                          "Family Locations,Surnames");
}

} // namespace kinloom::exports
