// kinloom-extract --bom: the UTF-8 byte-order mark before every file and part, and nothing else
// changed; and what a spreadsheet program reads from such a file.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

const QByteArray kMark = "\xEF\xBB\xBF";

ToolResult extract(const QStringList& arguments) {
    return runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class Spreadsheet : public ::testing::Test {
protected:
    void SetUp() override {
        db = home.makeFolder("db") + "/Kinloom.db";
        QString script = schemaTablesScript();
        script += QString::fromUtf8("insert into FTDNA_Matches2 (ekit1, ekit2, Name, totalCM) "
                                    "values ('K1', 'M1', 'José Müller', 12.5), "
                                    "('K1', 'M2', '山田', 7);");
        createDatabase(db, script);
    }
    // The files a run wrote, by name.
    std::map<QString, QByteArray> run(const QString& out, QStringList arguments,
                                      QString& statusLog) {
        arguments << "--db" << db << "--out" << out << "--jobs"
                  << "1";
        const ToolResult result = extract(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        statusLog = result.out;
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden))
            files[name] = bytesOf(out + "/" + name);
        return files;
    }
    TempHome home;
    QString db;
};

// The mark comes before the header of each file and of each part; the records, the parts, the
// status log and an empty file are as without it.
TEST_F(Spreadsheet, TheMarkStartsEveryFileAndPartAndNothingElseChanges) {
    const QStringList exports = {"FTDNA_Relatives", "FTDNA_Trees", "MyHeritage_Trees",
                                 "GedMatch_ICWs"};
    for (const QStringList& layout : {QStringList{}, QStringList{"--split-lines", "1"}}) {
        SCOPED_TRACE(layout.join(' ').toStdString());
        const QString tag = layout.isEmpty() ? "whole" : "parts";
        QString plainLog, markedLog;
        const auto plain = run(home.home() + "/plain " + tag, layout + exports, plainLog);
        const auto marked =
            run(home.home() + "/marked " + tag, layout + exports + QStringList{"--bom"}, markedLog);
        EXPECT_EQ(markedLog, plainLog);
        ASSERT_EQ(marked.size(), plain.size());
        for (const auto& [name, bytes] : plain) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(marked.count(name), 1u);
            // A tree export that found no tree leaves an empty file, with or without the mark.
            EXPECT_EQ(marked.at(name), bytes.isEmpty() ? QByteArray() : kMark + bytes);
        }
        const QString first = layout.isEmpty() ? "FTDNA_Relatives.csv" : "FTDNA_Relatives_2.csv";
        ASSERT_EQ(marked.count(first), 1u);
        EXPECT_TRUE(marked.at(first).startsWith(kMark + "Profile Key,Relative Key,"));
        EXPECT_EQ(plain.count("MyHeritage_Trees.csv"), 1u);
    }
}

// LibreOffice with the import setting the README gives (UTF-8) reads the names, with the mark or
// without, and does not take the mark into the first title.
TEST_F(Spreadsheet, LibreOfficeReadsTheNamesWithTheImportSettingTheReadmeGives) {
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/test installs "
                        "libreoffice-calc-nogui where it can";
    QString cells[2];
    for (int withMark = 0; withMark < 2; ++withMark) {
        const QString out = home.home() + (withMark ? "/marked" : "/plain");
        QString log;
        const auto files =
            run(out,
                withMark ? QStringList{"--bom", "FTDNA_Relatives"} : QStringList{"FTDNA_Relatives"},
                log);
        ASSERT_EQ(files.count("FTDNA_Relatives.csv"), 1u);
        const QString converted = out + "/converted";
        // Field separator 44 (comma), text delimiter 34 (double quote), character set 76 (UTF-8).
        const ToolResult office_run =
            runTool(office, {"--headless", "--infilter=CSV:44,34,76", "--convert-to", "html",
                             "--outdir", converted, out + "/FTDNA_Relatives.csv"});
        ASSERT_EQ(office_run.exitCode, 0) << office_run.err.toStdString();
        const QString html = QString::fromUtf8(bytesOf(converted + "/FTDNA_Relatives.html"));
        EXPECT_TRUE(html.contains(QString::fromUtf8(">José Müller</td>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(">山田</td>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(">Profile Key</td>")) << html.toStdString();
        EXPECT_FALSE(html.contains(QChar(0xFEFF)));
        cells[withMark] = html.section("<body", 1);
    }
    EXPECT_EQ(cells[0], cells[1]);
}

} // namespace
} // namespace kinloom::testing
