/*
 * Turns a SegmentsSource into an ExportPlan whose writer copies seven columns of each row into one
 * reused Match and writes it as a CSV line. Column indexes are found once, when the writer is
 * built. A row whose chromosome is not above 0 is skipped and not counted.
 */
#include "export/Segments.h"

#include "export/Match.h"

namespace kinloom::exports {

namespace {

class SegmentWriter : public RowWriter {
public:
    SegmentWriter(const SegmentsSource& source, const RowSet& row)
        : id1_(row.column(source.relativeId1)), id2_(row.column(source.relativeId2)),
          chr_(row.column(source.chr)), start_(row.column(source.startPoint)),
          end_(row.column(source.endPoint)), cms_(row.column(source.cMs)),
          snps_(row.column(source.snps)) {}

    RowOutcome write(const RowSet& row, CsvWriter& out) override {
        match_.RelativeId1 = row.bytes(id1_);
        match_.RelativeId2 = row.bytes(id2_);
        match_.Chr = row.int64(chr_);
        match_.StartPoint = row.int64(start_);
        match_.EndPoint = row.int64(end_);
        match_.cMs = row.real(cms_);
        match_.SNPs = row.int64(snps_);
        if (match_.Chr <= 0) return RowOutcome::Skipped; // chromosome 0, negative or not a number
        match_.toCSV(out);
        out.endLine();
        return RowOutcome::Counted;
    }

private:
    int id1_, id2_, chr_, start_, end_, cms_, snps_;
    Match match_;
};

} // namespace

ExportPlan planFor(const SegmentsSource& source) {
    ExportPlan plan{QString::fromLatin1(source.query), Match().toHeader(),
                    [&source](ExportContext&, const RowSet& row) {
                        return std::make_unique<SegmentWriter>(source, row);
                    }};
    // The notice is set only when the source gives one; otherwise the plan keeps its default.
    if (source.notice) plan.notice = QString::fromLatin1(source.notice);
    return plan;
}

} // namespace kinloom::exports
