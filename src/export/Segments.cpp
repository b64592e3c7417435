#include "export/ExportProcedure.h"
#include "export/Families.h"
#include "export/Match.h"

#include <array>

namespace kinloom::exports {

namespace {

// Which column fills which field of a Match; every value goes in unchanged.
struct SegmentSource {
    const char* itemName;
    const char* query;
    const char* relativeId1;
    const char* relativeId2;
    const char* chr;
    const char* startPoint;
    const char* endPoint;
    const char* cMs;
    const char* snps;
    const char* notice; // appended to the status log before the run, or nullptr
};

const char* const kAndMeNotice =
    "Any segment data extracted is from prior to 2024.  Current segments are not available due to "
    "23andMe decision to discontinue providing segment data.  You are urged to register a "
    "complaint with 23andMe.";

const std::array<SegmentSource, 4> kSources{{
    {"andMeSegments", "Select * from MeAnd23W_FIANew", "ShareID1", "ShareID", "Chromosome",
     "StartPoint", "EndPoint", "GeneticDistance", "SNPs", kAndMeNotice},
    {"FTDNASegments", "Select * from FTDNA_Chromo2", "eKit1", "eKit2", "chromosome", "p1", "p2",
     "cmfloat", "snpsI", nullptr},
    {"GedMatchSegments", "Select * from GM_Segment", "kita", "kitb", "chromosome", "p1", "p2", "cm",
     "snps", nullptr},
    {"MyHeritageSegments", "Select * from MH_Chromo", "guid1", "guid2", "chromosome", "start",
     "end", "cm", "snps", nullptr},
}};

class SegmentWriter : public RowWriter {
public:
    SegmentWriter(const SegmentSource& source, const RowSet& row)
        : id1_(row.column(source.relativeId1)), id2_(row.column(source.relativeId2)),
          chr_(row.column(source.chr)), start_(row.column(source.startPoint)),
          end_(row.column(source.endPoint)), cms_(row.column(source.cMs)),
          snps_(row.column(source.snps)) {}

    bool write(const RowSet& row, CsvWriter& out) override {
        match_.RelativeId1 = row.bytes(id1_);
        match_.RelativeId2 = row.bytes(id2_);
        match_.Chr = row.int64(chr_);
        match_.StartPoint = row.int64(start_);
        match_.EndPoint = row.int64(end_);
        match_.cMs = row.real(cms_);
        match_.SNPs = row.int64(snps_);
        if (match_.Chr <= 0) return false; // chromosome 0, negative or not a number
        match_.toCSV(out);
        out.endLine();
        return true;
    }

private:
    int id1_, id2_, chr_, start_, end_, cms_, snps_;
    Match match_;
};

} // namespace

void runSegments(App& app, const ExportCommand& command) {
    const auto& source = sourceFor<SegmentSource>(kSources, command);
    StandardExport plan{
        command,
        QString::fromLatin1(source.query),
        Match().toHeader(),
        [&source](const RowSet& row) { return std::make_unique<SegmentWriter>(source, row); },
        Progress::None,
        source.notice ? QString::fromLatin1(source.notice) : QString(),
        QueryShape::Scan};
    runStandardExport(app, plan);
}

} // namespace kinloom::exports
