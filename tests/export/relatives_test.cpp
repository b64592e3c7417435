/*
 * Checks the relatives CSV export end to end. The Relative record supplies the header and its
 * start values. The treatments clean stored text, and they are checked against a table of cases
 * and against their character versions over ASCII input. For each service, hand-filled tables go
 * through ExportFixture in the order fill, open, run, readFile, and the written file is compared
 * byte for byte. Further tests cover the gender and side flags and the error paths for a dropped
 * column and an empty table. fieldsOf and recordsOf read the written CSV back, so each record can
 * be checked for its 18 columns.
 */
#include "ExportFixture.h"
#include "db/DatabaseError.h"
#include "export/RelativeRecord.h"
#include "export/Treatments.h"

#include <QStringList>
#include <random>
#include <string>
#include <vector>

namespace kinloom::testing {
namespace {

namespace treat = exports::treatments;

// The header line, end of line included. Whole-file checks put it in front of the expected
// records, so any change to a title, spelling included, must be made here too.
const QByteArray kHeader =
    "Profile Key,Relative Key,Relative Name,Contact Name,Gender,Side,Email,Maternal Halogroup,"
    "Paternal_Halogroup,Shared cMs,Segments,Longest Segment,Family Tree URL,Profile URL,Notes,"
    "Hertiage,Family Locations,Surnames\n";

// Runs a treatment on a stored value and returns the resulting field.
std::string applied(treat::Treatment treatment, const std::string& stored) {
    // The field starts with text in it, so a treatment that adds to the field instead of replacing
    // it leaves this text behind and fails the comparison.
    std::string field = "left over from an earlier row";
    treatment(field, stored);
    return field;
}

// The fields of one CSV line, RFC 4180 quotes undone.
QStringList fieldsOf(const QByteArray& line) {
    QStringList fields;
    QString current;
    bool quoted = false;
    // The line is decoded first. Quote and comma are ASCII, so multi-byte letters never match
    // them.
    const QString text = QString::fromUtf8(line);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote and the second is skipped. For
            // example, a,"b,""c""" gives a and b,"c".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                current += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            // A quote outside quotes opens quoting even in the middle of a field, and the quote
            // itself is not kept.
            quoted = true;
        } else if (c == u',') {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is added after the loop, so an empty line gives one empty field and a
    // trailing comma gives a trailing empty field.
    fields << current;
    return fields;
}

// The records of a file without its header; every line must end with the end of line.
std::vector<QStringList> recordsOf(const QByteArray& file) {
    std::vector<QStringList> records;
    // Splitting on every end of line means a record holding a quoted line break would come back as
    // two.
    QList<QByteArray> lines = file.split('\n');
    // A file that ends with an end of line splits into a final empty piece. That piece is checked
    // and then dropped.
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line has no end of line";
    lines.removeLast();
    // Starts at 1 to skip the header.
    for (qsizetype i = 1; i < lines.size(); ++i)
        records.push_back(fieldsOf(lines[i]));
    return records;
}

// ---------------------------------------------------------------------------------------------
// The record

TEST(RelativeRecord, HeaderHasTheEighteenTitlesAndAFreshRecordItsStartValues) {
    // A default-constructed record.
    const exports::Relative relative;
    EXPECT_EQ(relative.toHeader().toUtf8() + "\n", kHeader);
    // Splitting on commas works here because no title contains one.
    EXPECT_EQ(relative.toHeader().split(u',').size(), 18);
    EXPECT_EQ(relative.BirthYear, 0);
    EXPECT_EQ(relative.TotalSegments, 0);
    EXPECT_EQ(relative.TotalCMS, 0.0);
    EXPECT_TRUE(relative.ProfileKey.empty());
}

// ---------------------------------------------------------------------------------------------
// Treatments

struct TreatmentCase {
    // The byte-level treatment under test, which writes into its first argument.
    treat::Treatment treatment;
    // Names the case in a failure message.
    const char* what;
    const char* stored;
    const char* expected;
};

TEST(RelativeTreatments, CleanValuesAsTheFilesNeedThem) {
    // Among the cases: name title-cases words, drops apostrophes and commas but keeps full stops,
    // and turns ß at a word start into SS. initial takes the first code point upper-cased,
    // untrimmed, and for ß only the first S. list trims items, drops blanks and punctuation inside
    // them and joins them with semicolons. noteOther turns CRLF and LF into ';' but drops a lone
    // CR, so second\rthird becomes secondthird.
    const TreatmentCase cases[] = {
        {treat::raw, "raw keeps everything", "a, \"b\"\r\n\xff", "a, \"b\"\r\n\xff"},
        {treat::quoteFree, "quote-free", "H1\"a'b\xe2\x80\x9c", "H1ab\xe2\x80\x9c"},
        {treat::name, "name", "MARY O'NEIL", "Mary Oneil"},
        {treat::name, "name keeps the full stop", "j. smith, jr", "J. Smith Jr"},
        {treat::name, "name merges and trims blanks", "  anna \t  maria\r\n ", "Anna Maria"},
        {treat::name, "name beyond ASCII", "JOSÉ müller", "José Müller"},
        {treat::name, "name lengthens an upper-cased first letter", "ßen STRAßE", "SSen Straße"},
        {treat::name, "name drops what is not a letter", "\"__\" '", ""},
        {treat::name, "name of nothing", "", ""},
        {treat::initial, "initial", "female", "F"},
        {treat::initial, "initial of nothing", "", ""},
        {treat::initial, "initial is not trimmed", " male", " "},
        {treat::initial, "initial beyond ASCII", "élan", "É"},
        {treat::initial, "initial of a lengthened letter", "ßx", "S"},
        {treat::initial, "initial is a code point, not half of one", "\xf0\x90\x90\xa8x",
         "\xf0\x90\x90\x80"}, // U+10428 upper-cases to U+10400
        {treat::list, "list", "Smith, Van Dyke", "Smith;VanDyke"},
        {treat::list, "list drops punctuation and line breaks", "O'Brien,\r\nSt. John,,",
         "OBrien;StJohn;;"},
        {treat::list, "list beyond ASCII", " Müller,  Côté ", "Müller;Côté"},
        {treat::note23andMe, "23andMe note keeps commas, drops line breaks",
         "Met at reunion, 2019!\r\nSee tree", "Met at reunion, 2019See tree"},
        {treat::note23andMe, "23andMe note beyond ASCII", "  Café\u00a0noir,  ok ", "Cafénoir, ok"},
        {treat::noteOther, "Ancestry note", "first\r\nsecond\rthird\nfourth, \"x\"",
         "first;secondthird;fourth, \"x\""},
        {treat::noteOther, "Ancestry note beyond ASCII", "Zoë\r\nß", "Zoë;ß"},
    };
    // EXPECT, not ASSERT, so every failing case is reported.
    for (const TreatmentCase& c : cases)
        EXPECT_EQ(applied(c.treatment, c.stored), std::string(c.expected)) << c.what;
}

// The byte versions take a shortcut for ASCII; it must give what the character versions give.
TEST(RelativeTreatments, AsciiShortcutsAgreeWithTheCharacterVersions) {
    // Pairs a byte treatment with its QString version.
    struct Pair {
        treat::Treatment bytes;
        QString (*chars)(const QString&);
        const char* what;
    };
    const Pair pairs[] = {
        {treat::name, treat::onText::name, "name"},
        {treat::initial, treat::onText::initial, "initial"},
        {treat::list, treat::onText::list, "list"},
        {treat::note23andMe, treat::onText::note23andMe, "note23andMe"},
        {treat::noteOther, treat::onText::noteOther, "noteOther"},
    };

    std::vector<std::string> inputs;
    // Every ASCII code, NUL included, appears both alone and between letters and a blank.
    for (int code = 0; code < 128; ++code) {
        const char c = static_cast<char>(code);
        inputs.push_back(std::string(1, c));
        inputs.push_back(std::string("aB") + c + "cD e");
    }
    // Blanks, letters, digits, punctuation, quotes and control characters. The two leading spaces
    // make a blank twice as likely as any other character.
    const std::string alphabet = "  aAzZ09.,'\"-!\t\r\n\x0b\x0c\x7f";
    // A fixed seed, so the 3000 strings are the same on every run and a failure repeats.
    std::mt19937 random(5);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        // Lengths from 0 to 13.
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        inputs.push_back(text);
    }

    for (const Pair& pair : pairs)
        for (const std::string& input : inputs) {
            // The expected bytes come from decoding the input, applying the character version and
            // encoding the result as UTF-8 again.
            const QByteArray expected =
                pair.chars(QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size())))
                    .toUtf8();
            // ASSERT stops at the first mismatch, so one fault does not flood the output with
            // thousands of failures. The message shows the input.
            ASSERT_EQ(applied(pair.bytes, input), expected.toStdString())
                << pair.what << " of \"" << input << "\"";
        }
}

// ---------------------------------------------------------------------------------------------
// One whole file per service, written by hand

using RelativesExport = ExportFixture;

void expectWholeFile(const QByteArray& actual, const QByteArray& records) {
    // The exact bytes first. The field counts below then show which record has the wrong shape.
    EXPECT_EQ(actual.toStdString(), (kHeader + records).toStdString());
    // The header is the text before the first end of line.
    EXPECT_EQ(fieldsOf(actual.left(actual.indexOf('\n'))).size(), 18);
    // fieldsOf undoes quoting, so a comma inside a quoted field is not counted as a separator.
    for (const QStringList& record : recordsOf(actual))
        EXPECT_EQ(record.size(), 18) << record.join('|').toStdString();
}

TEST_F(RelativesExport, AndMeWholeFile) {
    // BirthYear and Relationship are read but never written. The note holds a real CR LF built
    // from char() values.
    fill(
        "insert into MeAnd23W_Relatives (psid, ehid, Name, Sex, BirthYear, Relationship, "
        "DNAShared, SegmentsShared, MaternalHaplogroup, PaternalHaplogroup, FamilySurnames, "
        "FamilyLocations, Notes) values "
        "('P1', 'E1', 'MARY O''NEIL', 'female', '1950', '2nd ''cousin''', '0.0125', '5', "
        " 'H1\"a', 'R1b''', 'Smith, Van Dyke', 'Cork, Ireland', "
        " 'Met at reunion, 2019' || char(13) || char(10) || 'See tree'),"
        "('P2', 'E2', 'j. smith, jr', '', null, null, '0.5', '40', null, null, null, null, null),"
        "('P3', 'E3', 'JOSÉ müller', 'Male', 'x', '', null, 'x', '', '', 'Müller,  Côté', '', '')");
    open();
    run("andMeRelatives");
    // Shared cM is the stored fraction times 7440: 0.0125 gives 93.0 and 0.5 gives 3720.0. The
    // Profile URL column repeats psid. 'x' as a segment count gives 0. The haplogroups lose their
    // quotes. The note is quoted because of its comma.
    expectWholeFile(readFile("23andMe_Relatives.csv"),
                    "P1,E1,Mary Oneil,,F,,,H1a,R1b,93.0,5,0.0,,P1,\"Met at reunion, 2019See "
                    "tree\",,Cork;Ireland,Smith;VanDyke\n"
                    "P2,E2,J. Smith Jr,,,,,,,3720.0,40,0.0,,P2,,,,\n"
                    "P3,E3,José Müller,,M,,,,,0.0,0,0.0,,P3,,,,Müller;Côté\n");
    // The file name is followed by a space before the end of line.
    EXPECT_EQ(logText, "Writing to 23andMe_Relatives.csv \n3 written\n----------\n");
}

TEST_F(RelativesExport, FtdnaWholeFile) {
    // The rows test name, flag, haplogroup and number handling.
    fill("insert into FTDNA_Matches2 (eKit1, eKit2, Name, Female, Email, mtHaplo, yHaplo, "
         "totalCM, longestCentimorgans, familyTreeUrl) values "
         "('B100', 'K200', 'Smith, John', 'True', 'js@example.com', 'H1', null, '45.26', "
         " '12.04', 'https://ftdna.example/t?a=1&b=2'),"
         "('B100', 'K201', 'O''Brien \"Bob\"', '0', null, 'J''1', 'R\"1', null, 'x', null),"
         "('B100', 'K202', 'MARY o''neil', null, 'M@X', '', '', '7', '3.95', '')");
    open();
    run("FTDNARelatives");
    // FTDNA names are written as stored, with CSV quoting doubling the inner quotes. Haplogroups
    // lose their quotes. cM values are shown to one decimal: 45.26 gives 45.3, 12.04 gives 12.0,
    // and null or 'x' gives 0.0. The segment count is always 0.
    expectWholeFile(readFile("FTDNA_Relatives.csv"),
                    "B100,K200,\"Smith, John\",,F,,js@example.com,H1,,45.3,0,12.0,"
                    "https://ftdna.example/t?a=1&b=2,,,,,\n"
                    "B100,K201,\"O'Brien \"\"Bob\"\"\",,M,,,J1,R1,0.0,0,0.0,,,,,,\n"
                    "B100,K202,MARY o'neil,,M,,M@X,,,7.0,0,4.0,,,,,,\n");
}

// The rows of a kit with several matches come in whatever order the database picks, so each kit
// here has at most one match.
TEST_F(RelativesExport, GedMatchWholeFile) {
    // A2 has no match, A3 has a non-numeric shared value, and A1 has quoted haplogroups.
    fill("insert into GM_Kit (kit_num, name, sex, email, mtHaplo, YHaplo) values "
         "('A1', 'ann KIT', 'F', 'ann@example.com', 'U5\"', 'I''2'),"
         "('A2', 'Lone, Kit', 'M', null, null, null),"
         "('A3', 'Third', null, null, null, null);"
         "insert into GM_Match (kita, kitb, shared, largest) values "
         "('A3', 'K8', '12.5x', null), ('A1', 'K9', 55.56, 20)");
    open();
    run("GedMatchRelatives");
    // A kit with no match still gets a record, with both keys empty. '12.5x' reads as 12.5. Names
    // are kept as stored.
    expectWholeFile(readFile("GedMatch_Relatives.csv"),
                    "A1,K9,ann KIT,,F,,ann@example.com,U5,I2,55.6,0,20.0,,,,,,\n"
                    ",,\"Lone, Kit\",,M,,,,,0.0,0,0.0,,,,,,\n"
                    "A3,K8,Third,,,,,,,12.5,0,0.0,,,,,,\n");
}

TEST_F(RelativesExport, MyHeritageWholeFile) {
    // notes is filled in but not written.
    fill("insert into MH_Match (testid, matchid, name, manager, gender, totalCM, num_segments, "
         "largestCM, tree_url, notes) values "
         "('T1', 'M1', 'MARY O''NEIL', 'j. smith, jr', 'female', 100.04, 7, 30, "
         " 'https://mh.example/tree', 'not written'),"
         "('T1', 'M2', 'bob', null, null, null, null, null, null, null)");
    open();
    run("MyHeritageRelatives");
    // Both name and manager go through the name treatment. The manager fills the Contact Name
    // column. Null numbers become 0.0 and 0.
    expectWholeFile(readFile("MyHeritage_Relatives.csv"),
                    "T1,M1,Mary Oneil,J. Smith Jr,F,,,,,100.0,7,30.0,https://mh.example/tree,,,"
                    ",,\n"
                    "T1,M2,Bob,,,,,,,0.0,0,0.0,,,,,,\n");
}

// Covers the match with no profile, one profile and two profiles, and each fallback of the
// three resolved columns.
TEST_F(RelativesExport, OtherWholeFile) {
    // G0 has no profile, G1 has one profile with no manager or gender, and G2 has two profiles.
    fill("insert into Ancestry_matchGroups (testGuid, matchGuid, matchTestDisplayName, "
         "matchTestAdminDisplayName, subjectGender, paternal, maternal, sharedCentimorgans, "
         "sharedSegment, longestSegmentCentimorgans, note) values "
         "('TG', 'G0', 'group name zero', 'admin zero', 'male', 1, 0, 88.8, 4, 22.2, "
         " 'first' || char(13) || char(10) || 'second, third'),"
         "('TG', 'G1', 'disp one', 'adm one', 'female', 1, 1, null, null, null, null),"
         "('TG', 'G2', 'disp two', 'adm two', null, 0, 0, null, null, null, null);"
         "insert into Ancestry_MatchProfile (matchGuid, matchName, managedName, displayGender) "
         "values ('G1', 'PROFILE ONE', null, null),"
         "('G2', 'first profile', 'manager a', null),"
         "('G2', 'second profile', 'manager b', 'Male')");
    open();
    run("OtherRelatives");
    // With no profile, the group's names are used. With a profile, its matchName is used, and a
    // null managedName falls back to matchName, not the group's admin name. A null displayGender
    // falls back to subjectGender. Each profile gives its own record. The note turns CR LF into
    // ';' and is quoted because of its comma.
    expectWholeFile(readFile("Other_Relatives.csv"),
                    "TG,G0,Group Name Zero,Admin Zero,M,P,,,,88.8,4,22.2,,,\"first;second, "
                    "third\",,,\n"
                    "TG,G1,Profile One,Profile One,F,M,,,,0.0,0,0.0,,,,,,\n"
                    "TG,G2,First Profile,Manager A,,?,,,,0.0,0,0.0,,,,,,\n"
                    "TG,G2,Second Profile,Manager B,M,?,,,,0.0,0,0.0,,,,,,\n");
}

// ---------------------------------------------------------------------------------------------
// Flags

TEST_F(RelativesExport, FtdnaGenderIsFOnlyWhenFemaleReadsAsTrue) {
    struct Case {
        const char* female; // SQL literal
        const char* gender;
    };
    // True, numbers that are not zero and padded ' true ' read as female. 'yes', '', null and zero
    // read as male.
    const Case cases[] = {{"'false'", "M"}, {"''", "M"},  {"null", "M"},     {"'True'", "F"},
                          {"'1'", "F"},     {"'0'", "M"}, {"' true '", "F"}, {"'yes'", "M"},
                          {"'2.5'", "F"},   {"1", "F"},   {"0", "M"}};
    // Each row carries its literal in eKit1, so a failure names the value.
    QString sql;
    for (const Case& c : cases) {
        const QString literal = QString::fromLatin1(c.female);
        // The literal, with its quotes doubled, is also stored as text in eKit1. For example,
        // 'True' is stored as '''True''', so eKit1 holds 'True' with its quotes.
        sql += QStringLiteral("insert into FTDNA_Matches2 (eKit1, Female) values ('%1', %2);")
                   .arg(QString(literal).replace(u'\'', QStringLiteral("''")), literal);
    }
    fill(sql);
    open();
    run("FTDNARelatives");
    const std::vector<QStringList> records = recordsOf(readFile("FTDNA_Relatives.csv"));
    // Records are matched to cases by position, which relies on the rows coming out in insert
    // order.
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i][0], QString::fromLatin1(cases[i].female));
        EXPECT_EQ(records[i][4], QString::fromLatin1(cases[i].gender)) << cases[i].female;
    }
}

TEST_F(RelativesExport, OtherSideIsUnknownThenPaternalThenMaternal) {
    struct Case {
        const char* paternal;
        const char* maternal;
        const char* side;
    };
    // When both flags are set, maternal wins. 'True' counts as set and 'no' does not.
    const Case cases[] = {{"0", "0", "?"}, {"1", "0", "P"},       {"0", "1", "M"},
                          {"1", "1", "M"}, {"null", "null", "?"}, {"'True'", "'no'", "P"}};
    QString sql;
    // The index goes into matchGuid as G0, G1 and so on, so each record can be traced back to its
    // case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        sql += QStringLiteral("insert into Ancestry_matchGroups (matchGuid, paternal, maternal) "
                              "values ('G%1', %2, %3);")
                   .arg(i)
                   .arg(QString::fromLatin1(cases[i].paternal),
                        QString::fromLatin1(cases[i].maternal));
    fill(sql);
    open();
    run("OtherRelatives");
    const std::vector<QStringList> records = recordsOf(readFile("Other_Relatives.csv"));
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i][1], QStringLiteral("G%1").arg(i));
        EXPECT_EQ(records[i][5], QString::fromLatin1(cases[i].side))
            << cases[i].paternal << "/" << cases[i].maternal;
    }
}

// ---------------------------------------------------------------------------------------------
// Errors

// Every column the mapping reads must be there, also the 23andMe ones that are never written.
TEST_F(RelativesExport, MissingColumnStopsTheExportWithoutAFile) {
    struct Case {
        const char* item;
        const char* table;
        const char* column;
        const char* file;
    };
    // The first two are 23andMe columns that are read but never written.
    const Case cases[] = {
        {"andMeRelatives", "MeAnd23W_Relatives", "BirthYear", "23andMe_Relatives.csv"},
        {"andMeRelatives", "MeAnd23W_Relatives", "Relationship", "23andMe_Relatives.csv"},
        {"FTDNARelatives", "FTDNA_Matches2", "Female", "FTDNA_Relatives.csv"},
        {"GedMatchRelatives", "GM_Match", "largest", "GedMatch_Relatives.csv"},
        {"MyHeritageRelatives", "MH_Match", "manager", "MyHeritage_Relatives.csv"},
        {"OtherRelatives", "Ancestry_matchGroups", "maternal", "Other_Relatives.csv"},
    };
    // One row for each service.
    fill("insert into MeAnd23W_Relatives (psid) values ('P');"
         "insert into FTDNA_Matches2 (eKit1) values ('B');"
         "insert into GM_Kit (kit_num) values ('A');"
         "insert into MH_Match (testid) values ('T');"
         "insert into Ancestry_matchGroups (testGuid) values ('TG')");
    for (const Case& c : cases) {
        const QString dropped = QString::fromLatin1(c.column);
        // The column is dropped with the app closed. open() then works on the changed database.
        runSql(dbPath, QStringLiteral("alter table %1 drop column %2")
                           .arg(QString::fromLatin1(c.table), dropped));
        open();
        // Cleared so the count of one belongs to this case alone.
        ui.messages.clear();
        // At the command boundary: the command ends normally, with the message once.
        EXPECT_EQ(app->runGuarded([&] { run(c.item); }), App::Ending::Finished);
        ASSERT_EQ(ui.messages.size(), 1) << c.item << " ran without " << c.column;
        EXPECT_TRUE(ui.messages.front().startsWith("App.GetData Database Error: "));
        EXPECT_TRUE(ui.messages.front().contains(dropped, Qt::CaseInsensitive))
            << ui.messages.front().toStdString();
        EXPECT_FALSE(QFile::exists(filePath(QString::fromLatin1(c.file)))) << c.item;
        EXPECT_TRUE(filesInOutput().isEmpty()) << c.item;
        // The app is released before the column is added back. open() on the next pass makes a
        // fresh one.
        app.reset();
        // The column is added back with no values, so every case starts from the full set of
        // columns.
        runSql(dbPath, QStringLiteral("alter table %1 add column %2 varchar")
                           .arg(QString::fromLatin1(c.table), dropped));
    }
}

TEST_F(RelativesExport, EmptyTableWritesNoFile) {
    open();
    run("GedMatchRelatives");
    // The table is empty, so the log says nothing was found and no file is written.
    EXPECT_EQ(logText, "Writing to GedMatch_Relatives.csv \nNo GedMatch Relatives found\n"
                       "----------\n");
    EXPECT_TRUE(filesInOutput().isEmpty());
}

} // namespace
} // namespace kinloom::testing
