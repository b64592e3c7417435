// Names Windows treats its own way: paths longer than the old limit of 260 characters, and an
// earlier export whose name differs only in letter case (Windows names ignore letter case, so it
// is the same file: it is replaced, and no second file appears beside it).
#include "FaultSupport.h"
#include "WindowsSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

class WindowsNames : public ::testing::Test {
protected:
    void SetUp() override { writeSampleDatabase(db); }

    // The records of an export file, header included, as a list to compare.
    qsizetype records(const QString& path) { return expectWellFormedExport(path).size(); }

    TempHome home;
    QString db = native(home.makeFolder(QStringLiteral("data")) + "/Kinloom.db");
};

TEST_F(WindowsNames, ExportsGoIntoAndReplaceFilesInAFolderOfAPathLongerThan260Characters) {
    QString relative;
    for (int level = 0; level < 4; ++level)
        relative += QStringLiteral("/a folder with a rather long name to pass the old limit of "
                                   "Windows %1 ü")
                        .arg(level);
    const QString out = native(home.makeFolder(relative.mid(1)));
    ASSERT_GT(out.size() + QStringLiteral("\\FTDNA_Segments.csv").size(), 300) << out.size();
    // The database in such a folder too.
    const QString longDb = out + QStringLiteral("\\Kinloom.db");
    ASSERT_TRUE(QFile::copy(db, longDb));

    // Whole files, then parts in place of them, then whole files in place of the parts.
    for (const QStringList& options :
         {QStringList{}, QStringList{"--split-lines", "300"}, QStringList{}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        // Twice each: the second run replaces what the first wrote.
        for (int run = 0; run < 2; ++run) {
            const ToolResult tool =
                extract(QStringList{"--db", longDb, "--out", out, "--jobs", "1"} + options +
                        QStringList{"FTDNA_Segments", "GedMatch_ICWs"});
            EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();
        }
        const QStringList left = entries(out);
        if (options.isEmpty()) {
            EXPECT_EQ(left, (QStringList{"FTDNA_Segments.csv", "GedMatch_ICWs.csv", "Kinloom.db"}));
            continue;
        }
        EXPECT_FALSE(left.contains("FTDNA_Segments.csv") || left.contains("GedMatch_ICWs.csv"))
            << left.join(' ').toStdString();
        for (const char* stem : {"FTDNA_Segments", "GedMatch_ICWs"}) {
            const QStringList parts = left.filter(QString(stem) + "_");
            EXPECT_GE(parts.size(), 2) << stem;
            for (const QString& part : parts)
                EXPECT_GT(records(out + "\\" + part), 1) << part.toStdString();
        }
        EXPECT_EQ(left.size(), 1 + left.filter("_Segments_").size() + left.filter("_ICWs_").size());
    }
    EXPECT_GT(records(out + "\\FTDNA_Segments.csv"), 300);
}

TEST_F(WindowsNames, AnEarlierFileNamedInOtherLetterCaseIsTheSameFileAndIsReplaced) {
    const QString reference = native(home.makeFolder(QStringLiteral("reference")));
    ASSERT_EQ(extract({"--db", db, "--out", reference, "--jobs", "1", "FTDNA_Segments"}).exitCode,
              0);
    const QByteArray whole = readBytes(reference + "\\FTDNA_Segments.csv");
    const qsizetype lines = whole.count('\n');
    ASSERT_GT(lines, 30);
    const QString split = QString::number(lines / 2); // two parts, the second one short

    const struct {
        const char* name;
        QStringList earlier; // the names left by an earlier run, in other letter case
        QStringList options;
        QStringList after; // the export's names afterwards
    } cases[] = {
        {"whole over whole", {"ftdna_segments.csv"}, {}, {"FTDNA_Segments.csv"}},
        {"parts over a whole file",
         {"ftdna_segments.csv"},
         {"--split-lines", split},
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}},
        {"parts over more parts",
         {"Ftdna_Segments_1.csv", "FTDNA_SEGMENTS_2.CSV", "ftdna_segments_3.csv"},
         {"--split-lines", split},
         {"FTDNA_Segments_1.csv", "FTDNA_Segments_2.csv"}},
        {"whole over parts",
         {"ftdna_segments_1.csv", "ftdna_segments_2.csv"},
         {},
         {"FTDNA_Segments.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = native(home.makeFolder(QString("out %1").arg(c.name)));
        for (const QString& name : c.earlier)
            writeBytes(out + "\\" + name, "earlier " + name.toUtf8() + "\n");
        const ToolResult tool = extract(QStringList{"--db", db, "--out", out, "--jobs", "1"} +
                                        c.options + QStringList{"FTDNA_Segments"});
        EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();

        // One file per name, in the export's own spelling (the earlier files are moved aside
        // before the new ones take their names), and the new content whole.
        EXPECT_EQ(entries(out), c.after);
        QByteArray joined;
        for (const QString& name : c.after) {
            const QByteArray part = readBytes(out + "\\" + name);
            EXPECT_FALSE(part.startsWith("earlier")) << name.toStdString();
            joined += joined.isEmpty() ? part : part.mid(part.indexOf('\n') + 1);
        }
        EXPECT_TRUE(joined == whole);
    }
}

} // namespace
} // namespace kinloom::testing
