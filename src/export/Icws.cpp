#include "app/App.h"
#include "export/ByteText.h"
#include "export/ExportProcedure.h"
#include "export/Families.h"
#include "export/ICW.h"

#include <array>

namespace kinloom::exports {

namespace {

// Which column fills which field of an ICW. The second key loses its quotes (except for FTDNA);
// a null column name leaves the field at its start value.
struct IcwSource {
    const char* itemName;
    const char* query;
    const char* relativeId1;
    const char* relativeId2;
    bool secondKeyWithoutQuotes;
    const char* totalCMs;
    const char* totalSegments;
    Progress progress;
    bool dropRepeatedPairs;
    bool sorted; // the query orders the whole table
};

const std::array<IcwSource, 5> kSources{{
    {"andMeICWs", "Select * from MeAnd23W_ICW", "id1", "id2", true, "totalCM", nullptr,
     Progress::None, false, false},
    // Rows whose keys compare equal (1 and 1.0 in an untyped column) keep the table's order, so
    // which of them the repeat filter keeps does not depend on the sorter's helper threads.
    {"FTDNAICWs",
     "Select eKitMatch1,eKitMatch2 from FTDNA_ICW2 Order By eKitMatch1,eKitMatch2,rowid",
     "eKitMatch1", "eKitMatch2", false, nullptr, nullptr, Progress::EveryThousandRead, true, true},
    {"GedMatchICWs", "Select * from GM_ICW", "kita", "kitb", true, "totalCM", nullptr,
     Progress::BeforeEveryThousandWritten, false, false},
    {"MyHeritageICWs", "Select * from MH_ICW", "id1", "id2", true, "totalCM", "triSegments",
     Progress::BeforeEveryThousandWritten, false, false},
    {"OtherICWs", "Select * from Ancestry_ICW", "matchid", "icwid", true, "sharedCentimorgans",
     "numSharedSegments", Progress::BeforeEveryThousandWritten, false, false},
}};

class IcwWriter : public RowWriter {
public:
    IcwWriter(const IcwSource& source, const RowSet& row)
        : source_(source), id1_(row.column(source.relativeId1)),
          id2_(row.column(source.relativeId2)),
          totalCMs_(source.totalCMs ? row.column(source.totalCMs) : -1),
          totalSegments_(source.totalSegments ? row.column(source.totalSegments) : -1) {}

    bool write(const RowSet& row, CsvWriter& out) override {
        icw_.RelativeId1 = row.bytes(id1_);
        icw_.RelativeId2 = source_.secondKeyWithoutQuotes
                               ? withoutQuotes(row.bytes(id2_), cleanedId2_)
                               : row.bytes(id2_);
        if (totalCMs_ >= 0) icw_.TotalCMS = row.real(totalCMs_);
        if (totalSegments_ >= 0) icw_.TotalSegments = row.int64(totalSegments_);

        if (source_.dropRepeatedPairs) {
            // The rows come ordered by both keys, so a repeat follows the pair it repeats.
            if (equalIgnoringCase(icw_.RelativeId1, lastId1_) &&
                equalIgnoringCase(icw_.RelativeId2, lastId2_))
                return false;
            lastId1_.assign(icw_.RelativeId1);
            lastId2_.assign(icw_.RelativeId2);
        }
        icw_.toCSV(out);
        out.endLine();
        return true;
    }

private:
    const IcwSource& source_;
    int id1_, id2_, totalCMs_, totalSegments_;
    ICW icw_;
    std::string cleanedId2_;        // the second key without its quotes, viewed by icw_
    std::string lastId1_, lastId2_; // the pair written last; both empty at the start
};

} // namespace

void runIcws(App& app, const ExportCommand& command) {
    const auto& source = sourceFor<IcwSource>(kSources, command);
    StandardExport plan{
        command,
        QString::fromLatin1(source.query),
        ICW().toHeader(),
        [&source](const RowSet& row) { return std::make_unique<IcwWriter>(source, row); },
        source.progress,
        QString(),
        source.sorted ? QueryShape::SortedScan : QueryShape::Scan};
    runStandardExport(app, plan);
}

} // namespace kinloom::exports
