// Parent links that loop back or run thousands of generations deep, in both walked tree exports.
#include "FaultSupport.h"
#include "TestDatabase.h"
#include "db/Schema.h"

#include <set>

namespace kinloom::testing {
namespace {

struct LinkCase {
    const char* name;
    const char* item;
    const char* file;
    const char* personTable;
    // Person rows "(personId, fatherId, motherId)" as a select over n(i); the base person is i = 0.
    const char* persons;
    std::int64_t lastPerson; // n runs from 0 to here
    std::set<std::int64_t> numbers;
};

std::set<std::int64_t> everyNumberUpTo(std::int64_t last) {
    std::set<std::int64_t> all;
    for (std::int64_t n = 1; n <= last; ++n)
        all.insert(n);
    return all;
}

std::set<std::int64_t> fatherLine() {
    std::set<std::int64_t> all;
    for (std::int64_t n = 1; n <= 50001; n *= 2)
        all.insert(n);
    return all;
}

// Ids are 17 characters long, as the MyHeritage export cuts them.
const char* const kCycle = "printf('P%016d', i), printf('P%016d', 1 - i), printf('P%016d', i)";
const char* const kChain = "printf('P%016d', i), printf('P%016d', i + 1), ''";

const LinkCase kCases[] = {
    // Two persons who are each other's father and their own mothers: every number has parents.
    {"FtdnaCycle", "FTDNATrees", "FTDNA_Trees.csv", "KLIndividual", kCycle, 1,
     everyNumberUpTo(50001)},
    {"MyHeritageCycle", "MyHeritageTrees", "MyHeritage_Trees.csv", "MH_Ancestors", kCycle, 1,
     everyNumberUpTo(50001)},
    // A father line 5000 generations deep: the walk stops above number 25000.
    {"FtdnaChain", "FTDNATrees", "FTDNA_Trees.csv", "KLIndividual", kChain, 5000, fatherLine()},
    {"MyHeritageChain", "MyHeritageTrees", "MyHeritage_Trees.csv", "MH_Ancestors", kChain, 5000,
     fatherLine()},
};

class ParentLinks : public FaultFixture, public ::testing::WithParamInterface<LinkCase> {};

// The walk ends, numbers stay within 50001 and each appears once: exactly the persons whose
// numbers the rule of 25000 lets it reach.
TEST_P(ParentLinks, WalkEndsWithinTheNumberLimit) {
    const LinkCase& c = GetParam();
    QString sql;
    for (const auto& table : schema::tables())
        sql += QString::fromStdString(schema::createStatement(table)) + ";\n";
    sql += QStringLiteral(
               "insert into KLTree (matchID, source) values ('M1', 'FTDNA');"
               "insert into MH_Match (matchid, person_url) values ('M1', "
               "'https://www.myheritage.com/pedigree-tree-P0000000000000000');"
               "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
               "insert into %2 (matchid, personId, fatherId, motherId, given, surname) "
               "select case when i = 0 then 'M1' end, %3, 'Given', 'Surname' from n;")
               .arg(c.lastPerson)
               .arg(QLatin1String(c.personTable), QLatin1String(c.persons));
    createDatabase(dbPath, sql);
    open(Front::Desktop);

    EXPECT_TRUE(run(c.item));
    EXPECT_EQ(ui.messages, QStringList{});
    EXPECT_TRUE(logText.endsWith("\n1 written\n----------\n")) << logText.toStdString();
    std::set<std::int64_t> numbers;
    std::size_t lines = 0;
    for (const auto& record : expectWellFormedExport(filePath(c.file))) {
        ++lines;
        EXPECT_EQ(record.front(), "M1");
        numbers.insert(record.at(1).toLongLong());
    }
    EXPECT_EQ(lines, c.numbers.size());
    EXPECT_TRUE(numbers == c.numbers) << "numbers from " << *numbers.begin() << " to "
                                      << *numbers.rbegin() << ", " << numbers.size() << " in all";
}

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, ParentLinks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinloom::testing
