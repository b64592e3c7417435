/*
 * Checks the segment exports of four services against whole expected files: the mapping of each
 * service's columns, the skipping of chromosomes that are not above zero, a header-only file when
 * every row is skipped, the 23andMe notice, and the CSV quoting of awkward keys.
 */
#include "ExportFixture.h"

namespace kinloom::testing {
namespace {

using SegmentsExport = ExportFixture;

const QByteArray kHeader = "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n";
// Logged before each 23andMe segment export, even when there is nothing to write.
const QString kNotice =
    "Any segment data extracted is from prior to 2024.  Current segments are not available due to "
    "23andMe decision to discontinue providing segment data.  You are urged to register a "
    "complaint with 23andMe.\n";

TEST_F(SegmentsExport, EachServiceMapsItsColumnsUnchanged) {
    // One row per service, with its own column names; a whole file checked for each.
    fill("insert into MeAnd23W_FIANew (ShareID1, ShareID, Chromosome, StartPoint, EndPoint, "
         "GeneticDistance, SNPs) values ('a1b2', 'c3d4', '12', '1000', '2000', '7.26', '300');"
         "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, snpsI) "
         "values ('B100', 'B200', 3, 12.345, 5, 6, 7);"
         "insert into GM_Segment (kita, kitb, chromosome, cm, p1, p2, snps) "
         "values ('A123', 'T456', 23, 40, 12345678, 23456789, 1500);"
         "insert into MH_Chromo (guid1, guid2, chromosome, cm, start, end, snps) "
         "values ('D-1', 'D-2', 22, 0.05, -1, 99, 0)");
    open();
    for (const char* item :
         {"andMeSegments", "FTDNASegments", "GedMatchSegments", "MyHeritageSegments"})
        run(item);
    // cM is shown to one decimal, so 7.26 gives 7.3. The other columns keep their stored text.
    EXPECT_EQ(readFile("23andMe_Segments.csv"), kHeader + "a1b2,c3d4,12,1000,2000,7.3,300\n");
    EXPECT_EQ(readFile("FTDNA_Segments.csv"), kHeader + "B100,B200,3,5,6,12.3,7\n");
    EXPECT_EQ(readFile("GedMatch_Segments.csv"),
              kHeader + "A123,T456,23,12345678,23456789,40.0,1500\n");
    // 0.05 gives 0.1. A negative start is kept.
    EXPECT_EQ(readFile("MyHeritage_Segments.csv"), kHeader + "D-1,D-2,22,-1,99,0.1,0\n");
}

TEST_F(SegmentsExport, SkipsChromosomesThatAreNotAboveZero) {
    // '0', 'X', '-2' and NULL are all skipped. Missing numbers are written as 0.
    fill("insert into MeAnd23W_FIANew (ShareID1, ShareID, Chromosome) values "
         "('k1', 'm1', '1'), ('k2', 'm2', '0'), ('k3', 'm3', '23'), ('k4', 'm4', 'X'), "
         "('k5', 'm5', '-2'), ('k6', 'm6', NULL)");
    open();
    run("andMeSegments");
    EXPECT_EQ(readFile("23andMe_Segments.csv"),
              kHeader + "k1,m1,1,0,0,0.0,0\nk3,m3,23,0,0,0.0,0\n");
    EXPECT_EQ(logText, kNotice + "Writing to 23andMe_Segments.csv \n2 written\n----------\n");
}

TEST_F(SegmentsExport, AllRowsFilteredLeavesAHeaderOnlyFileAndNoCountLine) {
    fill(
        "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome) values ('a', 'b', 0), ('c', 'd', 0)");
    open();
    run("FTDNASegments");
    EXPECT_EQ(readFile("FTDNA_Segments.csv"), kHeader);
    // With no rows written, the count line is empty but still ends with an end of line.
    EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \n\n----------\n");
}

TEST_F(SegmentsExport, TwentyThreeAndMeNoticeComesEvenForAnEmptyTable) {
    open();
    run("andMeSegments");
    EXPECT_EQ(logText, kNotice + "Writing to 23andMe_Segments.csv \nNo 23andMe Segments found\n"
                                 "----------\n");
    EXPECT_TRUE(filesInOutput().isEmpty());
}

TEST_F(SegmentsExport, AwkwardKeysAreQuotedAndInvalidBytesPassThrough) {
    // Keys with a comma, a quote or a line break are quoted, with inner quotes doubled. The byte
    // FF is passed through unchanged.
    fill("insert into GM_Segment (kita, kitb, chromosome, cm) values "
         "('Smith, J', 'say \"x\"', 1, 1.0), (CAST(X'41FF42' AS TEXT), 'line\nbreak', 2, 2.0)");
    open();
    run("GedMatchSegments");
    EXPECT_EQ(readFile("GedMatch_Segments.csv"), kHeader +
                                                     "\"Smith, J\",\"say \"\"x\"\"\",1,0,0,1.0,0\n"
                                                     "A\xff"
                                                     "B,\"line\nbreak\",2,0,0,2.0,0\n");
}

} // namespace
} // namespace kinloom::testing
