// Bad values in every column of every table.
#include "FaultSupport.h"
#include "TestDatabase.h"
#include "db/Schema.h"
#include "export/ExportCatalog.h"

#include <QFile>
#include <algorithm>

namespace kinloom::testing {
namespace {

// One row's values, as SQL expressions: one for the text (varchar) columns, one for the number
// (integer, float, bigint) columns.
struct Values {
    QString text;
    QString number;
};

struct BadValueCase {
    const char* name;
    std::vector<Values> rows;
    // Bytes that reach every file with a record, through the fields written as they stand.
    QByteArray passedThrough;
    // The length that the longest field of every file with a record reaches at least.
    qsizetype longestField = 0;
};

// About a megabyte of text made of everything the CSV framing and the text cleaners act on.
const QString kMegabyte =
    QStringLiteral("replace(printf('%.*c', 43691, 'x'), 'x', 'Ab, \"c\"  d' || char(13, 10) || "
                   "'é<Private> ')");

const BadValueCase kCases[] = {
    {"NullsEverywhere", {{"NULL", "NULL"}}, {}},
    // Texts that look like numbers are stored as numbers by the columns' affinity: "1e999" becomes
    // an infinite real.
    {"TextsInNumberColumns",
     {{"'Ann Smith-Llewellyn'", "'twelve'"},
      {"'Ann Smith-Llewellyn'", "'1850s'"},
      {"'Ann Smith-Llewellyn'", "'  -42.75 cM'"},
      {"'Ann Smith-Llewellyn'", "'99999999999999999999999'"},
      {"'Ann Smith-Llewellyn'", "'1e999'"},
      {"'Ann Smith-Llewellyn'", "''"}},
     {}},
    {"NumbersInTextColumns", {{"12345", "7"}, {"-3.75", "7"}, {"1e300", "7"}}, {}},
    // A stray byte, an overlong form, a cut sequence, a UTF-16 surrogate, in text and as a BLOB.
    {"BytesThatAreNotUtf8",
     {{"CAST(X'41FF42C0AF43E2824480EDA080' AS TEXT)", "CAST(X'FF31' AS TEXT)"},
      {"X'41FF42C0AF43E2824480EDA080'", "X'FF31'"}},
     QByteArray::fromHex("41FF42C0AF43E2824480EDA080")},
    {"NulCharactersInsideTexts",
     {{"'Before' || char(0) || 'After'", "'12' || char(0) || '34'"},
      {"CAST(X'4E00554C' AS TEXT)", "CAST(X'3100' AS TEXT)"}},
     QByteArray("Before\0After", 12)},
    {"ValuesOfAMegabyte", {{kMegabyte, "7"}}, {}, 1000000},
};

// The columns of a table as the schema declares them: name and whether it holds numbers.
std::vector<std::pair<QString, bool>> columnsOf(const schema::Table& table) {
    std::vector<std::pair<QString, bool>> columns;
    for (const QString& declaration : QString::fromLatin1(table.columns).split(QLatin1Char(','))) {
        const QStringList words = declaration.trimmed().split(QLatin1Char(' '));
        if (words.value(2).compare("primary", Qt::CaseInsensitive) == 0) continue; // Id
        const QString type = words.value(1).toLower();
        columns.emplace_back(words.front(), type != "varchar");
    }
    return columns;
}

QString insertRow(const schema::Table& table, const Values& values,
                  const std::map<QString, QString>& overrides = {}) {
    QStringList names, exprs;
    for (const auto& [name, isNumber] : columnsOf(table)) {
        names << name;
        const auto it = overrides.find(name.toLower());
        exprs << (it != overrides.end() ? it->second : isNumber ? values.number : values.text);
    }
    return QStringLiteral("insert into %1 (%2) values (%3);\n")
        .arg(QLatin1String(table.name), names.join(','), exprs.join(','));
}

// A three-person tree for FTDNA and for MyHeritage whose persons carry the bad values, so that
// the walks read them too. MyHeritage ids are 17 characters long, as the export cuts them.
QString linkedTrees(const Values& values, int row) {
    auto id = [row](const char* service, int person) {
        const QString raw = QStringLiteral("%1%2P%3")
                                .arg(QLatin1String(service))
                                .arg(row, 2, 10, QLatin1Char('0'))
                                .arg(person);
        return QLatin1Char('\'') + raw.leftJustified(17, QLatin1Char('A')) + QLatin1Char('\'');
    };
    const QString match = QStringLiteral("'M%1'").arg(row);
    const Values none{"NULL", "NULL"};
    QString sql =
        insertRow(schema::table("KLTree"), none, {{"source", "'FTDNA'"}, {"matchid", match}});
    sql += insertRow(
        schema::table("MH_Match"), none,
        {{"matchid", match},
         {"person_url", "'https://www.myheritage.com/pedigree-tree-' || " + id("MH", 1)}});
    for (const auto& [table, service] :
         {std::pair{"KLIndividual", "KL"}, std::pair{"MH_Ancestors", "MH"}}) {
        sql += insertRow(schema::table(table), values,
                         {{"matchid", match},
                          {"personid", id(service, 1)},
                          {"fatherid", id(service, 2)},
                          {"motherid", id(service, 3)}});
        sql +=
            insertRow(schema::table(table), values,
                      {{"personid", id(service, 2)}, {"fatherid", "'nobody'"}, {"motherid", "''"}});
        sql +=
            insertRow(schema::table(table), values,
                      {{"personid", id(service, 3)}, {"fatherid", "NULL"}, {"motherid", "NULL"}});
    }
    return sql;
}

class BadValues : public FaultFixture, public ::testing::WithParamInterface<BadValueCase> {};

// Every export runs to its end over the bad rows: no error, and every file it writes is
// well-formed CSV whose numbers follow the number rules. Bytes that are not UTF-8 and NUL
// characters are written as they stand where a value is written as it stands.
TEST_P(BadValues, EveryExportWritesWellFormedFiles) {
    const BadValueCase& c = GetParam();
    QString sql;
    for (const auto& table : schema::tables())
        sql += QString::fromStdString(schema::createStatement(table)) + ";\n";
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
        for (const auto& table : schema::tables())
            sql += insertRow(table, c.rows[row]);
        sql += linkedTrees(c.rows[row], static_cast<int>(row));
    }
    createDatabase(dbPath, sql);
    open(Front::Desktop);

    EXPECT_EQ(runAll(), QStringList{});
    EXPECT_EQ(ui.messages, QStringList{});
    for (const auto& command : exports::catalog()) {
        SCOPED_TRACE(command.itemName);
        const QString path = filePath(command.fileName());
        ASSERT_TRUE(QFile::exists(path));
        const auto records = expectWellFormedExport(path);
        if (records.empty()) continue;
        if (!c.passedThrough.isEmpty()) {
            EXPECT_TRUE(readBytes(path).contains(c.passedThrough));
        }
        qsizetype longest = 0;
        for (const auto& record : records)
            for (const QByteArray& field : record)
                longest = std::max(longest, field.size());
        EXPECT_GE(longest, c.longestField);
    }
    EXPECT_EQ(entries(outDir).size(), exportCount());
}

void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, BadValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinloom::testing
