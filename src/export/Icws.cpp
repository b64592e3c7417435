/*
 * Turns an IcwsSource into an ExportPlan. The plan's factory makes one IcwWriter per row set. The
 * writer looks up its column indexes once. For each row, write fills a single reused ICW, may
 * leave out a repeated pair, and writes one CSV line.
 */
#include "export/Icws.h"

#include "export/ByteText.h"
#include "export/IcwRecord.h"

namespace kinloom::exports {

namespace {

class IcwWriter : public RowWriter {
public:
    // A null optional column name becomes index -1, so write leaves that field at its start value.
    IcwWriter(const IcwsSource& source, const RowSet& row)
        : source_(source), id1_(row.column(source.relativeId1)),
          id2_(row.column(source.relativeId2)),
          totalCMs_(source.totalCMs ? row.column(source.totalCMs) : -1),
          totalSegments_(source.totalSegments ? row.column(source.totalSegments) : -1) {}

    RowOutcome write(const RowSet& row, CsvWriter& out) override {
        icw_.RelativeId1 = row.bytes(id1_);
        icw_.RelativeId2 = source_.secondKeyKeepsQuotes
                               ? row.bytes(id2_)
                               : withoutQuotes(row.bytes(id2_), cleanedId2_);
        if (totalCMs_ >= 0) icw_.TotalCMS = row.real(totalCMs_);
        if (totalSegments_ >= 0) icw_.TotalSegments = row.int64(totalSegments_);

        if (source_.dropRepeatedPairs) {
            // The rows come ordered by both keys, so a repeat follows the pair it repeats.
            if (equalIgnoringCase(icw_.RelativeId1, lastId1_) &&
                equalIgnoringCase(icw_.RelativeId2, lastId2_))
                return RowOutcome::Skipped;
            // These are owned copies, not views: the row's bytes change with the next row, but
            // this pair must last until it is compared with that row.
            lastId1_.assign(icw_.RelativeId1);
            lastId2_.assign(icw_.RelativeId2);
        }
        icw_.toCSV(out);
        out.endLine();
        return RowOutcome::Counted;
    }

private:
    const IcwsSource& source_;
    int id1_, id2_, totalCMs_, totalSegments_;
    ICW icw_;
    std::string cleanedId2_;        // the second key without its quotes, viewed by icw_
    std::string lastId1_, lastId2_; // the pair written last; both empty at the start
};

} // namespace

ExportPlan planFor(const IcwsSource& source) {
    ExportPlan plan{QString::fromLatin1(source.query), ICW().toHeader(),
                    [&source](ExportContext&, const RowSet& row) {
                        return std::make_unique<IcwWriter>(source, row);
                    },
                    source.progress};
    // Only plans that drop repeated pairs are marked SortedScan, because they need the rows
    // ordered by both keys.
    plan.shape = source.dropRepeatedPairs ? QueryShape::SortedScan : QueryShape::Scan;
    return plan;
}

} // namespace kinloom::exports
