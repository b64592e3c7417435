#include "ExportFixture.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "export/Ancestor.h"
#include "export/PersonLine.h"

#include <vector>

namespace kinloom::testing {
namespace {

using TreesExport = ExportFixture;

const QByteArray kHeader =
    "RelativeKey,Seq,Name,GivenName,Surname,Birth Year,Birth Place,Death Year,Death Place\n";
const QString kStatusFtdna = "Writing to FTDNA_Trees.csv \n"
                             "May take a while to process as the ahnentafels need to be "
                             "constructed\n";
const QString kStatusMyHeritage = "Writing to MyHeritage_Trees.csv \n"
                                  "May take a while to process as the ahnentafels need to be "
                                  "constructed\n";

// One row of a person table (KLIndividual or MH_Ancestors); rowid 0 lets SQLite choose it.
struct Person {
    QString personId = {};
    QString given = {};
    QString surname = {};
    QString fatherId = {};
    QString motherId = {};
    QString birthdate = {};
    QString birthplace = {};
    QString deathdate = {};
    QString deathplace = {};
    qint64 rowid = 0;
};

QString sqlText(const QString& value) {
    return QLatin1Char('\'') + QString(value).replace("'", "''") + QLatin1Char('\'');
}

QString insertPeople(const QString& table, const QString& matchid,
                     const std::vector<Person>& people) {
    QString sql;
    for (const Person& p : people)
        sql += QString("insert into %1 (rowid, matchid, personId, given, surname, fatherId, "
                       "motherId, birthdate, birthplace, deathdate, deathplace) values "
                       "(%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12);")
                   .arg(table, p.rowid ? QString::number(p.rowid) : QString("NULL"),
                        sqlText(matchid), sqlText(p.personId), sqlText(p.given), sqlText(p.surname),
                        sqlText(p.fatherId), sqlText(p.motherId), sqlText(p.birthdate))
                   .arg(sqlText(p.birthplace), sqlText(p.deathdate), sqlText(p.deathplace));
    return sql;
}

QString ftdnaTree(const QString& matchID, const QString& source = "FTDNA") {
    return QString("insert into KLTree (name, matchID, source) values ('tree', %1, %2);")
        .arg(sqlText(matchID), sqlText(source));
}

QString mhMatch(const QString& matchID, const QString& personUrl) {
    return QString("insert into MH_Match (name, person_url, matchID) values ('m', %1, %2);")
        .arg(sqlText(personUrl), sqlText(matchID));
}

// One transaction for a whole fixture script, so large fixtures fill quickly.
QString batch(const QString& sql) {
    return "begin;" + sql + "commit;";
}

// The numbers of a tree file's lines, in file order (the values hold no comma).
std::vector<qint64> numbers(const QByteArray& file) {
    std::vector<qint64> result;
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) result.push_back(lines[i].split(',').value(1).toLongLong());
    return result;
}

// 1, 2, 4, ... 32768: the numbers of a line that follows fathers (or a cycle) to the limit.
std::vector<qint64> fatherLineNumbers() {
    std::vector<qint64> result;
    for (qint64 n = 1; n <= 32768; n *= 2)
        result.push_back(n);
    return result;
}

TEST_F(TreesExport, FtdnaWholeFile) {
    fill(ftdnaTree("M0") + ftdnaTree("M1") + ftdnaTree("MX") + ftdnaTree("M3", "Ancestry") +
         ftdnaTree("M2") + ftdnaTree("M5"));
    fill(insertPeople("KLIndividual", "M0", {{.personId = "P0"}}));
    // Seven persons: the base person, both parents and all four grandparents.
    fill(
        insertPeople("KLIndividual", "M1",
                     {{"B1", "Ann <Private>", "Smith", "F1", "Mo1", "12 Mar 1850", "Boston, MA",
                       "1920", "Salem \"Witch\" City"},
                      {.personId = "F1",
                       .given = "John, Jr",
                       .surname = "Smith",
                       .fatherId = "FF1",
                       .motherId = "FM1"},
                      {.personId = "Mo1",
                       .given = "Mary",
                       .surname = "Jones",
                       .fatherId = "MF1",
                       .motherId = "MM1",
                       .birthdate = "c1850",
                       .deathdate = "1901-03-12"},
                      {.personId = "FF1", .given = "Tom", .surname = "Smith", .birthdate = "1850 "},
                      {.personId = "FM1", .given = "Eve"},
                      {.personId = "MF1", .surname = "Jones"},
                      {.personId = "MM1", .given = "<private>", .fatherId = "X1"}}));
    fill(insertPeople("KLIndividual", "M3", {{.personId = "A3", .given = "Not", .surname = "Me"}}));
    // Two rows for the key M2: the one with the lower rowid is the base person. Her father has
    // no parent ids and is left out; her mother has none either and stays.
    fill(insertPeople("KLIndividual", "M2",
                      {{.personId = "B2b", .given = "Wrong", .surname = "Base", .rowid = 900},
                       {.personId = "B2",
                        .given = "Carl",
                        .surname = "Berg",
                        .fatherId = "F2",
                        .motherId = "Mo2",
                        .rowid = 100},
                       {.personId = "F2", .given = "Olof", .surname = "Berg"},
                       {.personId = "Mo2", .given = "Greta", .surname = "Lind"}}));
    // Both parents are children of G5, who is written once for each number; a repeated id
    // finds its first row.
    fill(insertPeople(
        "KLIndividual", "M5",
        {{.personId = "B5", .given = "Ida", .surname = "Holm", .fatherId = "F5", .motherId = "Mo5"},
         {.personId = "F5", .given = "Nils", .surname = "Holm", .fatherId = "G5"},
         {.personId = "Mo5", .given = "Ruth", .surname = "Dahl", .fatherId = "G5"},
         {.personId = "Mo5", .given = "Wrong", .surname = "Row"}}));
    fill(insertPeople("KLIndividual", "elsewhere",
                      {{.personId = "G5", .given = "Gus", .surname = "Holm"}}));
    open();
    run("FTDNATrees");

    EXPECT_EQ(readFile("FTDNA_Trees.csv"),
              kHeader + "M1,1,Ann  Smith,Ann ,Smith,1850,\"Boston, MA\",1920,"
                        "\"Salem \"\"Witch\"\" City\"\n"
                        "M1,2,\"John, Jr Smith\",\"John, Jr\",Smith,0,\"\",0,\"\"\n"
                        "M1,3,Mary Jones,Mary,Jones,0,\"\",1901,\"\"\n"
                        "M1,4,Tom Smith,Tom,Smith,0,\"\",0,\"\"\n"
                        "M1,5,Eve ,Eve,,0,\"\",0,\"\"\n"
                        "M1,6, Jones,,Jones,0,\"\",0,\"\"\n"
                        "M1,7,Private,,,0,\"\",0,\"\"\n"
                        "M2,1,Carl Berg,Carl,Berg,0,\"\",0,\"\"\n"
                        "M2,3,Greta Lind,Greta,Lind,0,\"\",0,\"\"\n"
                        "M5,1,Ida Holm,Ida,Holm,0,\"\",0,\"\"\n"
                        "M5,2,Nils Holm,Nils,Holm,0,\"\",0,\"\"\n"
                        "M5,3,Ruth Dahl,Ruth,Dahl,0,\"\",0,\"\"\n"
                        "M5,4,Gus Holm,Gus,Holm,0,\"\",0,\"\"\n"
                        "M5,6,Gus Holm,Gus,Holm,0,\"\",0,\"\"\n");
    // The withheld base person of M0 is found but not counted, so the count 0 gives a dot; MX
    // has no base person and gives nothing.
    EXPECT_EQ(logText, kStatusFtdna + ".\n3 written\n----------\n");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    EXPECT_EQ(ui.cursors.front(), Cursor::Wait);
    EXPECT_EQ(ui.cursor(), Cursor::PointingHand);
}

TEST_F(TreesExport, MyHeritageWholeFile) {
    fill(mhMatch("H0", " \t ") +
         mhMatch("H1", "https://www.myheritage.com/pedigree-tree-TREE001-100000001?lang=EN") +
         mhMatch("H2", "HTTPS://WWW.MyHeritage.COM/PEDIGREE-TREE-TREE002-100000002/x") +
         mhMatch("H3", "TREE003-100000003 and more") +
         mhMatch("H4", "https://www.myheritage.com/pedigree-tree-TREE009-999999999") +
         // Not trimmed: the blank before the prefix is the id's first character.
         mhMatch("H5", " https://www.myheritage.com/pedigree-tree-TREE005-100000005") +
         // Beyond ASCII, 17 characters are 17 code points, and letter case follows Unicode: the
         // long s folds to "s".
         mhMatch("H6",
                 "https://www.myheritage.com/pedigree-tree-\u00c5SA-\U0001F600-0000000000099") +
         mhMatch("H7", "http\u017f://www.myheritage.com/pedigree-tree-TREE007-100000007"));
    fill(insertPeople(
        "MH_Ancestors", "H1",
        {{.personId = "TREE001-100000001",
          .given = "Ola",
          .surname = "Nord",
          .fatherId = "P-F1",
          .motherId = "P-M1",
          .birthdate = "1 Jan 1901",
          .birthplace = "Bergen"},
         {.personId = "P-F1", .given = "Per", .surname = "Nord", .fatherId = "P-FF1"},
         {.personId = "P-FF1", .given = "P\u00e5l", .surname = "Nord", .deathdate = "1899"},
         {.personId = "P-M1", .given = "Kari"}}));
    fill(insertPeople("MH_Ancestors", "H2",
                      {{.personId = "TREE002-100000002", .given = "Liv", .surname = "\u00c5s"}}));
    fill(insertPeople("MH_Ancestors", "H3",
                      {{.personId = "TREE003-100000003",
                        .given = "&LT;private&GT;",
                        .surname = "Moe",
                        .motherId = "P-M3"},
                       {.personId = "P-M3", .given = "Siri", .surname = "Moe"}}));
    fill(insertPeople("MH_Ancestors", "H5",
                      {{.personId = " TREE005-10000000", .given = "Siv", .surname = "Berg"}}));
    fill(insertPeople("MH_Ancestors", "H6",
                      {{.personId = "\u00c5SA-\U0001F600-00000000000", .given = "Six"}}));
    fill(insertPeople("MH_Ancestors", "H7", {{.personId = "TREE007-100000007", .given = "Sev"}}));
    open();
    run("MyHeritageTrees");

    EXPECT_EQ(readFile("MyHeritage_Trees.csv"),
              kHeader + "H1,1,Ola Nord,Ola,Nord,1901,\"Bergen\",0,\"\"\n"
                        "H1,2,Per Nord,Per,Nord,0,\"\",0,\"\"\n"
                        "H1,3,Kari ,Kari,,0,\"\",0,\"\"\n"
                        "H1,4,P\u00e5l Nord,P\u00e5l,Nord,0,\"\",1899,\"\"\n"
                        "H2,1,Liv \u00c5s,Liv,\u00c5s,0,\"\",0,\"\"\n"
                        "H3,1, Moe,,Moe,0,\"\",0,\"\"\n"
                        "H3,3,Siri Moe,Siri,Moe,0,\"\",0,\"\"\n"
                        "H5,1,Siv Berg,Siv,Berg,0,\"\",0,\"\"\n"
                        "H6,1,Six ,Six,,0,\"\",0,\"\"\n"
                        "H7,1,Sev ,Sev,,0,\"\",0,\"\"\n");
    // No dot: the count never stands at a multiple of 100 after a found base person.
    EXPECT_EQ(logText, kStatusMyHeritage + "\n6 written\n----------\n");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(TreesExport, OtherWholeFile) {
    fill("insert into Ancestry_matchTrees (matchid, relid, given, surname, birthdate, birthplace, "
         "deathdate, deathplace) values "
         "('A1', '1', 'Ann <Private>', 'Lee', '3 May 1800', 'York, UK', '', NULL),"
         "('A1', '12abc', '', '', NULL, '', '1850 ', 'a \"b\"'),"
         "('A2', 'x', 'Bo, Sr', 'Ek', '1850-03-12', NULL, 'c1900', '')");
    open();
    run("OtherTrees");
    // Copied one to one: the given name keeps its mark and an empty name stays a blank.
    EXPECT_EQ(readFile("Other_Trees.csv"),
              kHeader + "A1,1,Ann <Private> Lee,Ann <Private>,Lee,1800,\"York, UK\",0,\"\"\n"
                        "A1,12, ,,,0,\"\",0,\"a \"\"b\"\"\"\n"
                        "A2,0,\"Bo, Sr Ek\",\"Bo, Sr\",Ek,1850,\"\",0,\"\"\n");
    EXPECT_EQ(logText, "Writing to Other_Trees.csv \n3 written\n----------\n");
}

TEST_F(TreesExport, NoTreesFound) {
    fill(ftdnaTree("M1", "Ancestry") +
         insertPeople("KLIndividual", "M1", {{.personId = "B", .given = "A"}}));
    open();
    // The walked trees leave an empty file, replacing an earlier one; Other leaves no file.
    for (const char* name : {"FTDNA_Trees.csv", "MyHeritage_Trees.csv"})
        ASSERT_TRUE(writeFile(filePath(name), "earlier export\n"));
    run("FTDNATrees");
    EXPECT_EQ(logText, kStatusFtdna + "No FTDNA Trees found\n----------\n");
    EXPECT_EQ(readFile("FTDNA_Trees.csv"), QByteArray());

    logText.clear();
    run("MyHeritageTrees");
    EXPECT_EQ(logText, kStatusMyHeritage + "No MyHeritage Trees found\n----------\n");
    EXPECT_EQ(readFile("MyHeritage_Trees.csv"), QByteArray());

    logText.clear();
    run("OtherTrees");
    EXPECT_EQ(logText, "Writing to Other_Trees.csv \nNo Other Trees found\n----------\n");
    EXPECT_EQ(filesInOutput(), (QStringList{"FTDNA_Trees.csv", "MyHeritage_Trees.csv"}));
    EXPECT_EQ(ui.cursor(), Cursor::PointingHand);
}

TEST_F(TreesExport, WithheldPersonIsLeftOutAsFatherMotherAndBase) {
    fill(ftdnaTree("W1") + ftdnaTree("W2") + ftdnaTree("W3"));
    fill(insertPeople(
        "KLIndividual", "W1",
        {{.personId = "B", .given = "Base", .fatherId = "F", .motherId = "M"},
         {.personId = "F", .given = "Dad", .fatherId = "FF", .motherId = "FM"},
         {.personId = "FF", .given = "<Private>"},                         // withheld father
         {.personId = "FM", .given = "", .surname = " ", .fatherId = "x"}, // has ids: kept
         {.personId = "M", .given = "Mum", .fatherId = "MF", .motherId = "MM"},
         {.personId = "MF", .given = "Tim", .fatherId = "MFF"},
         {.personId = "MFF", .given = "&lt;PRIVATE&gt;", .motherId = " "}, // withheld father
         {.personId = "MM", .given = "\t", .surname = ""}}));              // withheld mother
    // A withheld base person: the tree is not counted and nothing of it is written.
    fill(insertPeople("KLIndividual", "W2",
                      {{.personId = "B2", .given = "<private>", .surname = ""}}));
    // Named "Private" but with parents: written, and the walk goes on.
    fill(insertPeople("KLIndividual", "W3",
                      {{.personId = "B3", .given = "", .fatherId = "F3"},
                       {.personId = "F3", .given = "Al", .fatherId = "FF3"},
                       {.personId = "FF3", .given = "Bo"}}));
    open();
    run("FTDNATrees");
    EXPECT_EQ(readFile("FTDNA_Trees.csv"), kHeader + "W1,1,Base ,Base,,0,\"\",0,\"\"\n"
                                                     "W1,2,Dad ,Dad,,0,\"\",0,\"\"\n"
                                                     "W1,3,Mum ,Mum,,0,\"\",0,\"\"\n"
                                                     "W1,5,Private,, ,0,\"\",0,\"\"\n"
                                                     "W1,6,Tim ,Tim,,0,\"\",0,\"\"\n"
                                                     "W3,1,Private,,,0,\"\",0,\"\"\n"
                                                     "W3,2,Al ,Al,,0,\"\",0,\"\"\n"
                                                     "W3,4,Bo ,Bo,,0,\"\",0,\"\"\n");
    EXPECT_EQ(logText, kStatusFtdna + "\n2 written\n----------\n");
}

// The person's part of a tree line, as a PersonRecord makes it from the stored fields.
std::string personLine(const exports::PersonFields& fields, exports::PersonLine* line = nullptr) {
    exports::PersonRecord record;
    static std::vector<char> bytes; // the line's views point into it until the next call
    bytes.assign(record.prepare("id", fields), '\0');
    record.write(bytes.data());
    EXPECT_EQ(exports::PersonRecord::idOf(bytes.data()), "id");
    const exports::PersonLine read = exports::PersonRecord::lineOf(bytes.data());
    if (line) *line = read;
    return std::string(read.csv);
}

TEST_F(TreesExport, PersonRecordWritesNamesYearsAndFlags) {
    struct NameCase {
        const char* given;
        const char* surname;
        const char* csv; // name, given name, surname
    };
    for (const NameCase& c : std::vector<NameCase>{
             {"Ann <Private>", "Smith", "Ann  Smith,Ann ,Smith"},
             {"<PRIVATE>", "", "Private,,"},
             {"&lt;Private&gt;", "", "Private,,"},
             {"<Private><private>x&LT;private&gt;", "", "x ,x,"},
             {"", "Smith", " Smith,,Smith"},
             {"Private", "", "Private ,Private,"},
             {" ", "\t", "Private, ,\t"},
             {"\xc3\x85sa &lt;priVATE&gt;", "", "\xc3\x85sa  ,\xc3\x85sa ,"},
             {"\xc3\x85sa <Priv", "", "\xc3\x85sa <Priv ,\xc3\x85sa <Priv,"},
             {"Jo, \"Jr\"", "O'Neil", "\"Jo, \"\"Jr\"\" O'Neil\",\"Jo, \"\"Jr\"\"\",O'Neil"},
         }) {
        exports::PersonFields fields;
        fields.given = c.given;
        fields.surname = c.surname;
        fields.birthplace = "p";
        fields.deathplace = "a \"b\"";
        EXPECT_EQ(personLine(fields), std::string(c.csv) + ",0,\"p\",0,\"a \"\"b\"\"\"") << c.given;
    }

    struct YearCase {
        const char* date;
        qint64 year;
    };
    for (const YearCase& c : std::vector<YearCase>{{"12 Mar 1850", 1850},
                                                   {"1850", 1850},
                                                   {"", 0},
                                                   {"1850 ", 0},
                                                   {"1850-03-12", 1850},
                                                   {"c1850", 0},
                                                   {"Abt.  1850s", 1850},
                                                   {"Mar -0044", -44},
                                                   {"99999999999999999999", INT64_MAX}}) {
        exports::PersonFields fields;
        fields.given = "A";
        fields.birthdate = c.date;
        fields.deathdate = c.date;
        const std::string year = std::to_string(c.year);
        EXPECT_EQ(personLine(fields), "A ,A,," + year + ",\"\"," + year + ",\"\"") << c.date;
    }

    // Parent ids: a blank one is no parent. A name that ends up "Private" (a blank one) with no
    // parents is withheld; "Private" as the given name gives the name "Private ".
    struct ParentCase {
        const char* given;
        const char* fatherId;
        const char* motherId;
        const char* father;
        const char* mother;
        bool withheld;
        bool noParentIds;
    };
    for (const ParentCase& c : std::vector<ParentCase>{
             {"", "", " \t", "", "", true, true},
             {"", "F1", "", "F1", "", false, false},
             {"Private", "", "", "", "", false, true},
             {"", "", "\xe2\x80\x83", "", "", true, true}, // an em space is blank too
             {"Ann", "", "", "", "", false, true},
             {"Ann", " F1 ", "M1", " F1 ", "M1", false, false},
         }) {
        exports::PersonFields fields;
        fields.given = c.given;
        fields.fatherId = c.fatherId;
        fields.motherId = c.motherId;
        exports::PersonLine line;
        personLine(fields, &line);
        EXPECT_EQ(line.fatherId, c.father) << c.given << "|" << c.fatherId;
        EXPECT_EQ(line.motherId, c.mother) << c.given << "|" << c.motherId;
        EXPECT_EQ(line.withheld, c.withheld) << c.given << "|" << c.fatherId;
        EXPECT_EQ(line.noParentIds, c.noParentIds) << c.given << "|" << c.fatherId;
    }
}

TEST_F(TreesExport, WholeNumbersAreReadAsSqliteReadsThem) {
    open();
    Statement cast = app->database().db().prepare("select cast(? as integer)");
    for (const char* text : {"", "x", "1850", "  12", "\t5", "-0012x", "+7", "- 7", "1.9e3",
                             "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                             "99999999999999999999", "-99999999999999999999"}) {
        cast.bindText(1, text);
        ASSERT_TRUE(cast.step());
        EXPECT_EQ(exports::leadingInteger(text), cast.int64(0)) << text;
        cast.reset();
    }
}

TEST_F(TreesExport, PureFatherLineStopsAtTheNumberLimit) {
    // 17 generations: person i's father is person i + 1.
    std::vector<Person> line;
    for (int i = 0; i <= 16; ++i)
        line.push_back({.personId = QString("G%1").arg(i),
                        .given = QString("Gen%1").arg(i),
                        .fatherId = i < 16 ? QString("G%1").arg(i + 1) : QString()});
    fill(ftdnaTree("D1") + insertPeople("KLIndividual", "D1", line));
    open();
    run("FTDNATrees");
    const QByteArray file = readFile("FTDNA_Trees.csv");
    const std::vector<qint64> expected = fatherLineNumbers();
    // 32768 is above 25000: its father, number 65536, is not looked up.
    EXPECT_EQ(numbers(file), expected);
    EXPECT_TRUE(file.endsWith("D1,32768,Gen15 ,Gen15,,0,\"\",0,\"\"\n"));
}

TEST_F(TreesExport, PersonsNumberedUpTo25000HaveTheirParentsLookedUp) {
    // A line of ancestors from person 1 to person `last` (each step a father or a mother, as the
    // binary digits of `last` say), and both parents of `last`.
    const auto lineTo = [](qint64 last) {
        const QString key = QString("N%1").arg(last);
        std::vector<Person> people;
        std::vector<qint64> numbers{1};
        const QString bits = QString::number(last, 2).mid(1);
        for (qsizetype i = 0; i <= bits.size(); ++i) {
            Person p{.personId = key + QString::number(i), .given = QString("P%1").arg(i)};
            const QString next = i < bits.size() ? key + QString::number(i + 1) : QString();
            if (i == bits.size()) {
                p.fatherId = key + "F";
                p.motherId = key + "M";
            } else if (bits[i] == '0') {
                p.fatherId = next;
                numbers.push_back(2 * numbers.back());
            } else {
                p.motherId = next;
                numbers.push_back(2 * numbers.back() + 1);
            }
            people.push_back(p);
        }
        people.push_back({.personId = key + "F", .given = "Fa"});
        people.push_back({.personId = key + "M", .given = "Mo"});
        return std::make_pair(ftdnaTree(key) + insertPeople("KLIndividual", key, people), numbers);
    };
    for (const qint64 last : {25000, 25001}) {
        SCOPED_TRACE(last);
        const auto [sql, chain] = lineTo(last);
        fill(batch("delete from KLTree; delete from KLIndividual;" + sql));
        if (!app) open();
        run("FTDNATrees");
        std::vector<qint64> expected = chain;
        if (last <= 25000) {
            expected.push_back(2 * last);
            expected.push_back(2 * last + 1);
        }
        EXPECT_EQ(numbers(readFile("FTDNA_Trees.csv")), expected);
    }
}

TEST_F(TreesExport, CycleEndsAtTheNumberLimit) {
    // A and B are each other's father.
    fill(ftdnaTree("C1") + insertPeople("KLIndividual", "C1",
                                        {{.personId = "A", .given = "A", .fatherId = "B"},
                                         {.personId = "B", .given = "B", .fatherId = "A"}}));
    open();
    run("FTDNATrees");
    const QByteArray file = readFile("FTDNA_Trees.csv");
    const std::vector<qint64> expected = fatherLineNumbers();
    EXPECT_EQ(numbers(file), expected);
    EXPECT_TRUE(file.contains("C1,16384,A ,A,,0,\"\",0,\"\"\nC1,32768,B ,B,,0,\"\",0,\"\"\n"));
    EXPECT_EQ(logText, kStatusFtdna + "\n1 written\n----------\n");
}

TEST_F(TreesExport, DotsEveryHundredTreesAndTheCountOfTrees) {
    QString sql;
    for (int i = 0; i < 250; ++i)
        sql += ftdnaTree(QString("K%1").arg(i)) +
               insertPeople("KLIndividual", QString("K%1").arg(i),
                            {{.personId = QString("P%1").arg(i), .given = "N"}});
    fill(batch(sql));
    open();
    run("FTDNATrees");
    EXPECT_EQ(logText, kStatusFtdna + "..\n250 written\n----------\n");
    EXPECT_EQ(readFile("FTDNA_Trees.csv").count('\n'), 251);
}

TEST_F(TreesExport, IdsAreValuesNotSql) {
    // With the ids spliced into the statement, "given" would name the column (finding Zed, whose
    // id equals his given name) and a quote would break it.
    fill(ftdnaTree("q\"1") + mhMatch("h\"1", "https://www.myheritage.com/pedigree-tree-a\"b"));
    fill(insertPeople("KLIndividual", "other", {{.personId = "Zed", .given = "Zed"}}) +
         insertPeople("KLIndividual", "q\"1",
                      {{.personId = "B", .given = "Base", .fatherId = "given", .motherId = "x\"y"},
                       {.personId = "given", .given = "Real", .fatherId = "nobody"},
                       {.personId = "x\"y", .given = "Quoted"}}));
    fill(insertPeople("MH_Ancestors", "other", {{.personId = "a\"b", .given = "Mh"}}));
    open();
    run("FTDNATrees");
    run("MyHeritageTrees");
    EXPECT_EQ(readFile("FTDNA_Trees.csv"), kHeader +
                                               "\"q\"\"1\",1,Base ,Base,,0,\"\",0,\"\"\n"
                                               "\"q\"\"1\",2,Real ,Real,,0,\"\",0,\"\"\n"
                                               "\"q\"\"1\",3,Quoted ,Quoted,,0,\"\",0,\"\"\n");
    EXPECT_EQ(readFile("MyHeritage_Trees.csv"), kHeader + "\"h\"\"1\",1,Mh ,Mh,,0,\"\",0,\"\"\n");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(TreesExport, BlankParentIdsMeanNoParentEvenWhereAPersonHasABlankId) {
    // Looked up, the blank ids would all lead to the persons whose ids are blank, in every tree.
    fill(ftdnaTree("E1") + ftdnaTree("E2") +
         insertPeople("KLIndividual", "E1",
                      {{.personId = "B", .given = "Base", .fatherId = " \t", .motherId = "M"},
                       {.personId = "M", .given = "Mum", .fatherId = "", .motherId = " "},
                       {.personId = "", .given = "Empty", .fatherId = "M", .motherId = "M"},
                       {.personId = " ", .given = "Blank", .fatherId = "M", .motherId = "M"}}) +
         insertPeople("KLIndividual", "E2", {{.personId = "C", .given = "Cy"}}));
    fill(mhMatch("H1", "https://www.myheritage.com/pedigree-tree-TREE001-100000001") +
         insertPeople("MH_Ancestors", "H1",
                      {{.personId = "TREE001-100000001", .given = "Mh", .motherId = " "},
                       {.personId = " ", .given = "Blank"}}));
    open();
    run("FTDNATrees");
    run("MyHeritageTrees");
    EXPECT_EQ(readFile("FTDNA_Trees.csv"), kHeader + "E1,1,Base ,Base,,0,\"\",0,\"\"\n"
                                                     "E1,3,Mum ,Mum,,0,\"\",0,\"\"\n"
                                                     "E2,1,Cy ,Cy,,0,\"\",0,\"\"\n");
    EXPECT_EQ(readFile("MyHeritage_Trees.csv"), kHeader + "H1,1,Mh ,Mh,,0,\"\",0,\"\"\n");
}

TEST_F(TreesExport, FtdnaBasePersonIsFoundAsSqlComparesTheMatchId) {
    // An older KLIndividual may declare matchid otherwise: the base person is the lowest rowid
    // whose matchid equals the tree's key by SQL's "=", conversions and collation included. Where
    // it compares bytes, the pass that reads the persons into memory finds the base persons too:
    // also those whose personId is no text, and among rowids far apart.
    const QString declaration =
        QString::fromStdString(schema::createStatement(schema::table("KLIndividual")));
    const struct {
        const char* matchid;
        const char* treeKeys;
        const char* people; // (rowid, matchid, given)
        const char* expected;
        const char* personId = "'P' || column1"; // SQL over the row's values
        const char* motherId = "''";
    } cases[] = {
        {"matchid integer", "('0123'), ('123')",
         "(3, 'x123', 'Text'), (5, '0123', 'Int'), (6, 123, 'Later')",
         "0123,1,Int ,Int,,0,\"\",0,\"\"\n123,1,Int ,Int,,0,\"\",0,\"\"\n"},
        {"matchid varchar collate nocase", "('ABC')", "(7, 'abc', 'Lower'), (9, 'ABC', 'Upper')",
         "ABC,1,Lower ,Lower,,0,\"\",0,\"\"\n"},
        {"matchid varchar", "('ABC')", "(7, 'abc', 'Lower'), (9, 'ABC', 'Upper')",
         "ABC,1,Upper ,Upper,,0,\"\",0,\"\"\n"},
        {"matchid varchar", "('K'), ('L')",
         "(2, 'K', 'NullId'), (4, 'L', 'IntId'), (6, 'K', 'Later'), (8, 'L', 'Later')",
         "K,1,NullId ,NullId,,0,\"\",0,\"\"\nL,1,IntId ,IntId,,0,\"\",0,\"\"\n",
         "iif(column1 = 2, NULL, iif(column1 = 4, 4, 'P' || column1))"},
        {"matchid varchar", "('K')",
         "(-9000000000000, 'K', 'Low'), (5, 'x', 'Middle'), (9000000000000, 'K', 'High')",
         "K,1,Low ,Low,,0,\"\",0,\"\"\nK,3,High ,High,,0,\"\",0,\"\"\n", "'P' || column1",
         "iif(column1 < 0, 'P9000000000000', '')"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.matchid) + " " + c.people);
        fill("delete from KLTree; drop table KLIndividual;" +
             QString(declaration).replace("matchid varchar", c.matchid) + ";" +
             "insert into KLTree (matchID) select column1 from (values " + c.treeKeys + ");" +
             "update KLTree set source = 'FTDNA';" +
             "insert into KLIndividual (rowid, matchid, given, personId, motherId) select "
             "column1, column2, column3, " +
             c.personId + ", " + c.motherId + " from (values " + c.people + ")");
        run("FTDNATrees");
        EXPECT_EQ(QString(readFile("FTDNA_Trees.csv")), QString(kHeader + c.expected));
    }
}

TEST_F(TreesExport, FtdnaMatchIdStoredAsANumberInATextColumnIsFoundAsSqlFindsIt) {
    // Only an edited declaration lets a varchar column hold numbers: SQL's "=" with a text key
    // then compares such a number as the text SQLite renders for it ("123", "1.5"). The same
    // answers whether the persons' pass looks for the base persons (personId compared byte for
    // byte), the index's own pass does, or the matchid compares without regard to case.
    const QString declaration =
        QString::fromStdString(schema::createStatement(schema::table("KLIndividual")));
    const struct {
        const char* personId;
        const char* matchid;
    } cases[] = {
        {"personId varchar", "matchid varchar"},
        {"personId varchar collate nocase", "matchid varchar"},
        {"personId varchar", "matchid varchar collate nocase"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.personId) + ", " + c.matchid);
        // Declared without a type first, so that every value keeps its storage class.
        const QString table = QString(declaration)
                                  .replace("personId varchar", c.personId)
                                  .replace("matchid varchar", "matchid");
        fill("delete from KLTree; drop table KLIndividual;" + table + ";" + ftdnaTree("123") +
             ftdnaTree("1.5") + ftdnaTree("0123") + ftdnaTree("K") + ftdnaTree("-1") +
             "insert into KLIndividual (Id, matchid, personId, given) values "
             "(-1, '-1', 'P-1', 'Minus'), (3, 'K', 'P3', 'TextK'), (5, 123, 'P5', 'Int'), "
             "(6, '123', 'P6', 'Text123'), (7, 1.5, 'P7', 'Real'), (8, '0123', 'P8', 'Text0123'), "
             "(9, 'K', 'P9', 'LaterK');"
             "pragma writable_schema = on;"
             "update sqlite_master set sql = replace(sql, 'matchid,', '" +
             c.matchid +
             ",') where name = 'KLIndividual';"
             "pragma writable_schema = off;"
             // A change of the schema makes the other connection read the edited declaration.
             "create table Bump (x); drop table Bump;");
        ASSERT_EQ(queryRows(dbPath, "select typeof(matchid) from KLIndividual where Id = 5"),
                  QStringList{"integer"});
        run("FTDNATrees");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
        EXPECT_EQ(QString(readFile("FTDNA_Trees.csv")),
                  QString(kHeader + "123,1,Int ,Int,,0,\"\",0,\"\"\n"
                                    "1.5,1,Real ,Real,,0,\"\",0,\"\"\n"
                                    "0123,1,Text0123 ,Text0123,,0,\"\",0,\"\"\n"
                                    "K,1,TextK ,TextK,,0,\"\",0,\"\"\n"
                                    "-1,1,Minus ,Minus,,0,\"\",0,\"\"\n"));
    }
}

TEST_F(TreesExport, ColumnsNamedLikeTheRowIdDoNotHideIt) {
    // A person table may have columns of its own named rowid, _rowid_ or oid, here numbering the
    // rows backwards. The first row of a key is still the one with the lowest row id, for the
    // base person and for a parent, held in memory or looked up by SQL.
    const QString declaration =
        QString::fromStdString(schema::createStatement(schema::table("KLIndividual")));
    const struct {
        const char* personId;
        QStringList hiding; // the columns named like the row id
    } cases[] = {
        {"personId varchar", {"rowid"}},
        {"personId varchar collate nocase", {"rowid"}},
        {"personId varchar", {"ROWID", "_rowid_"}},
        // Every name hidden: the Id column, declared INTEGER PRIMARY KEY, is the row id.
        {"personId varchar collate nocase", {"rowid", "_Rowid_", "oid"}},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personId + (" " + c.hiding.join(' ')).toStdString());
        QString table = QString(declaration).replace("personId varchar", c.personId);
        for (const QString& column : c.hiding)
            table.replace("Id integer primary key", column + " integer, Id integer primary key");
        fill("delete from KLTree; drop table KLIndividual;" + table + ";" + ftdnaTree("K") +
             "insert into KLIndividual (Id, matchid, personId, given, motherId) values "
             "(3, 'K', 'B', 'Base', 'M'), (4, 'K', 'B', 'Later', 'M'), "
             "(5, 'x', 'M', 'Mother', ''), (9, 'x', 'M', 'Later', '');" +
             "update KLIndividual set " + c.hiding.join(" = 1000 - Id, ") + " = 1000 - Id");
        run("FTDNATrees");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
        EXPECT_EQ(QString(readFile("FTDNA_Trees.csv")),
                  QString(kHeader + "K,1,Base ,Base,,0,\"\",0,\"\"\n"
                                    "K,3,Mother ,Mother,,0,\"\",0,\"\"\n"));
    }
}

TEST_F(TreesExport, PersonTableWithoutRowIdsToNameTakesTheRowsSqlReturnsFirst) {
    // A person table declared WITHOUT ROWID has no row ids, and one whose columns are named
    // rowid, _rowid_ and oid (an "int" key is no alias) has them out of a statement's reach. The
    // first row of a key is then the one SQL's own query without an order returns: the first in
    // the primary key's order, or, where the row ids are only hidden, in theirs (the order of
    // insertion here). The same where indexes on matchid and personId answer the lookups.
    const QString declaration =
        QString::fromStdString(schema::createStatement(schema::table("KLIndividual")));
    const struct {
        const char* key;  // replaces the declaration of Id
        const char* tail; // ends the declaration
        const char* base;
        const char* father;
    } cases[] = {
        {"Id integer primary key not null", ") without rowid", "Later", "OtherDad"},
        {"Id integer not null", ", primary key (surname, Id desc)) without rowid", "First", "Dad"},
        {"Id integer not null", ", primary key (given desc)) without rowid", "Later", "OtherDad"},
        {"rowid, _rowid_, oid, Id int primary key not null", ")", "First", "OtherDad"},
    };
    open();
    for (const auto& c : cases) {
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(std::string(c.key) + c.tail + (indexed ? " indexed" : ""));
            QString table = QString(declaration)
                                .replace("Id integer primary key autoincrement not null", c.key);
            table = table.left(table.lastIndexOf(')')) + c.tail;
            // The hiding columns number the rows backwards, so that ordering by them would give
            // other answers.
            fill("delete from KLTree; drop table KLIndividual;" + table + ";" + ftdnaTree("K1") +
                 "insert into KLIndividual (Id, matchid, personId, given, surname, fatherId) "
                 "values (5, 'K1', 'A', 'First', 'One', 'B'), (3, 'x', 'B', 'OtherDad', 'One', "
                 "'C'), (7, 'x', 'B', 'Dad', 'One', 'C'), (1, 'K1', 'A2', 'Later', 'One', 'B');" +
                 (QString(c.key).startsWith("rowid")
                      ? "update KLIndividual set rowid = 1000 - Id, _rowid_ = 1000 - Id, oid = "
                        "1000 - Id;"
                      : "") +
                 (indexed ? "create index KLIndividual_matchid on KLIndividual (matchid);"
                            "create index KLIndividual_personId on KLIndividual (personId);"
                          : ""));
            // The answers are SQL's own.
            ASSERT_EQ(
                queryRows(dbPath, "select given from KLIndividual where matchid = 'K1'").value(0),
                c.base);
            ASSERT_EQ(
                queryRows(dbPath, "select given from KLIndividual where personId = 'B'").value(0),
                c.father);
            logText.clear();
            run("FTDNATrees");
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
            EXPECT_EQ(QString(readFile("FTDNA_Trees.csv")),
                      QString(kHeader) + QString("K1,1,%1 One,%1,One,0,\"\",0,\"\"\n"
                                                 "K1,2,%2 One,%2,One,0,\"\",0,\"\"\n")
                                             .arg(c.base, c.father));
            EXPECT_EQ(logText, kStatusFtdna + "\n1 written\n----------\n");
        }
    }
    // A MyHeritage person table without row ids: the base person's id and a parent's.
    fill(mhMatch("H1", "https://www.myheritage.com/pedigree-tree-TREE001-100000001") +
         "drop table MH_Ancestors; create table MH_Ancestors (Id integer primary key, personId "
         "varchar, given varchar, surname varchar, birthdate varchar, deathdate varchar, "
         "birthplace varchar, deathplace varchar, fatherId varchar, motherId varchar) without "
         "rowid; insert into MH_Ancestors (Id, personId, given, motherId) values (4, "
         "'TREE001-100000001', 'Later', 'M'), (2, 'TREE001-100000001', 'Base', 'M'), (9, 'M', "
         "'Mum', ''), (8, 'M', 'Mother', '')");
    run("MyHeritageTrees");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    EXPECT_EQ(readFile("MyHeritage_Trees.csv"), kHeader + "H1,1,Base ,Base,,0,\"\",0,\"\"\n"
                                                          "H1,3,Mother ,Mother,,0,\"\",0,\"\"\n");
}

TEST_F(TreesExport, FailingLookupStopsTheCommandOnceAndKeepsTheEarlierFile) {
    fill(mhMatch("H1", "https://www.myheritage.com/pedigree-tree-TREE001-100000001") +
         mhMatch("H2", "https://www.myheritage.com/pedigree-tree-TREE002-100000001"));
    open();
    ASSERT_TRUE(writeFile(filePath("MyHeritage_Trees.csv"), "earlier trees\n"));
    fill("drop table MH_Ancestors");
    run("MyHeritageTrees");
    EXPECT_EQ(ui.messages, QStringList{"App.GetData Database Error: no such table: MH_Ancestors"});
    EXPECT_EQ(readFile("MyHeritage_Trees.csv"), "earlier trees\n");
    EXPECT_EQ(filesInOutput(), QStringList{"MyHeritage_Trees.csv"});
    EXPECT_EQ(logText, kStatusMyHeritage + "\nMyHeritage_Trees.csv not written\n----------\n");
}

TEST_F(TreesExport, PersonTableWithoutANeededColumnStopsTheCommand) {
    fill(mhMatch("H1", "https://www.myheritage.com/pedigree-tree-TREE001-100000001"));
    open();
    fill("drop table MH_Ancestors; create table MH_Ancestors (personId varchar, given varchar)");
    run("MyHeritageTrees");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.front().startsWith("App.GetData Database Error: The query has no "
                                               "column named "))
        << ui.messages.front().toStdString();
    EXPECT_EQ(logText, kStatusMyHeritage + "\nMyHeritage_Trees.csv not written\n----------\n");
    // The file is not put in place: nothing is left in the output folder.
    EXPECT_EQ(filesInOutput(), QStringList());
}

} // namespace
} // namespace kinloom::testing
