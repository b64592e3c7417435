#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "SystemWords.h"
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "cli/NearestName.h"
#include "export/ExportCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <system_error>

namespace kinloom::testing {
namespace {

ToolResult extract(const QStringList& arguments) {
    return runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments);
}

class ExtractCli : public ::testing::Test {
protected:
    void SetUp() override {
        db = home.makeFolder("db folder") + "/Kinloom ü.db";
        out = home.home() + "/out put";
        QString script = schemaTablesScript();
        createDatabase(db, script);
    }
    TempHome home;
    QString db;
    QString out;
};

TEST_F(ExtractCli, UsageErrorsExitWithTwoAndCreateNothing) {
    const QString missing = home.home() + "/nowhere.db";
    const QStringList cases[] = {
        {"--db", db},                                // no --out
        {"--out", out},                              // no --db
        {"--db", db, "--out", out, "--colour"},      // unknown option
        {"--db", db, "--out", out, "FTDNA_Nothing"}, // unknown export
        {"--db", missing, "--out", out},             // database that does not exist
        {"--db"},                                    // option without its value
        {"--db", db, "--out", out, "--jobs", "0"},   // no export at all at a time
        {"--db", db, "--out", out, "--split-lines=ten"},
        {"--db", db, "--out", out, "--split-lines", "-5"},
    };
    for (const QStringList& arguments : cases) {
        const ToolResult result = extract(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_FALSE(result.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(missing));
    const ToolResult help = extract({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("\n  -h, --help "));
    EXPECT_EQ(extract({"-h"}).out, help.out);
    EXPECT_TRUE(help.out.contains("kinloom-extract --db FILE --out DIR"));
    EXPECT_TRUE(help.out.contains("MyHeritage_Trees"));
    EXPECT_TRUE(help.out.contains("--split-lines N"));
    EXPECT_TRUE(help.out.contains("--jobs N"));
}

// What the tool says when it cannot run, as exactly as a user reads it, and that a refused run
// leaves no output folder behind.
TEST_F(ExtractCli, UsageAndDatabaseErrorsSayWhatWouldHelpAndLeaveNoFolder) {
    const QString empty = home.home() + "/empty.db";
    const QString garbage = home.home() + "/garbage.db";
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QFile junk(garbage);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    }
    const QString deeper = out + "/new/deeper";
    const QString tryHelp = "\nTry kinloom-extract --help.\n";
    const struct {
        QStringList arguments;
        int exitCode;
        QString err;
    } cases[] = {
        {{"--db", db, "--out", deeper, "FTDNA_Segmnts"},
         2,
         "kinloom-extract: Unknown export FTDNA_Segmnts; did you mean FTDNA_Segments?" + tryHelp},
        {{"--db", db, "--out", deeper, "ftdna_icw"},
         2,
         "kinloom-extract: Unknown export ftdna_icw; did you mean FTDNA_ICWs?" + tryHelp},
        // A service or kind word names several exports: all of them are offered.
        {{"--db", db, "--out", deeper, "Other_Trees", "Segments"},
         2,
         "kinloom-extract: Unknown export Segments; did you mean one of 23andMe_Segments, "
         "FTDNA_Segments, GedMatch_Segments, MyHeritage_Segments?" +
             tryHelp},
        {{"--db", db, "--out", deeper, "tree.csv"},
         2,
         "kinloom-extract: Unknown export tree.csv; did you mean one of FTDNA_Trees, "
         "MyHeritage_Trees, Other_Trees?" +
             tryHelp},
        // An option typed short, or with a typing error, gets the option meant.
        {{"--db", db, "--out", deeper, "--split", "5"},
         2,
         "kinloom-extract: Unknown option --split; did you mean --split-lines?" + tryHelp},
        {{"--db", db, "--out", deeper, "--splitlines=5"},
         2,
         "kinloom-extract: Unknown option --splitlines; did you mean --split-lines?" + tryHelp},
        {{"--db", db, "--out", deeper, "--Jobs", "2"},
         2,
         "kinloom-extract: Unknown option --Jobs; did you mean --jobs?" + tryHelp},
        {{"--db", db, "--out", deeper, "--colour"},
         2,
         "kinloom-extract: Unknown option --colour" + tryHelp},
        {{"--db", db, "--out", deeper, "--bom=yes"},
         2,
         "kinloom-extract: --bom takes no value" + tryHelp},
        {{"--db", db, "--out", deeper, "--split-lines", "0"},
         2,
         "kinloom-extract: --split-lines must be at least 1, not 0" + tryHelp},
        {{"--db", db, "--out", deeper, "--split-lines=-3"},
         2,
         "kinloom-extract: --split-lines must be at least 1, not -3" + tryHelp},
        {{"--db", db, "--out", deeper, "--split-lines", "ten"},
         2,
         "kinloom-extract: --split-lines needs a whole number, not ten" + tryHelp},
        {{"--db", db, "--out", deeper, "--jobs", "65"},
         2,
         "kinloom-extract: --jobs must be at most 64, not 65" + tryHelp},
        // A missing database is named as given, with the system's reason, as GNU tools do.
        {{"--db", "nosuch.db", "--out", deeper},
         2,
         "kinloom-extract: nosuch.db: " + noSuchFile() + "\n"},
        {{"--db", home.home(), "--out", deeper},
         2,
         "kinloom-extract: " + QDir::toNativeSeparators(home.home()) + ": Is a directory\n"},
        // Refused when opened: one line each.
        {{"--db", empty, "--out", deeper},
         1,
         "kinloom-extract: " + QDir::toNativeSeparators(empty) +
             ": The file is empty: it is not a Kinloom database.\n"},
        {{"--db", garbage, "--out", deeper},
         1,
         "kinloom-extract: " + QDir::toNativeSeparators(garbage) + ": file is not a database\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolResult result = runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), c.arguments,
                                          [&](QProcess& p) { p.setWorkingDirectory(home.home()); });
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A folder that was there stays; only what the refused run made goes.
    ASSERT_TRUE(QDir().mkpath(out));
    EXPECT_EQ(extract({"--db", garbage, "--out", deeper}).exitCode, 1);
    EXPECT_TRUE(QFileInfo(out).isDir());
    EXPECT_FALSE(QFileInfo::exists(out + "/new"));
}

// A folder that cannot be made is named as the system shows it, with the system's reason.
TEST_F(ExtractCli, AnOutputFolderThatCannotBeMadeIsNamedWithTheReason) {
    const QString file = home.home() + "/a file";
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const struct {
        QString out;
        std::errc reason;
    } cases[] = {
        {file, std::errc::file_exists},
#ifdef _WIN32
        {file + "/sub/deeper", std::errc::no_such_file_or_directory}, // as Windows says it
#else
        {file + "/sub/deeper", std::errc::not_a_directory},
#endif
    };
    for (const auto& c : cases) {
        const ToolResult result = extract({"--db", db, "--out", c.out});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "kinloom-extract: Cannot create the output folder " +
                                  QDir::toNativeSeparators(c.out) + ": " +
                                  QString::fromLocal8Bit(std::make_error_code(c.reason).message()) +
                                  "\n");
    }
}

// An option given twice is refused whichever way each is spelt: taking one of them would drop
// the other unseen (a script's --out, say) and write where nobody asked.
TEST_F(ExtractCli, AnOptionGivenTwiceIsAUsageErrorThatNamesIt) {
    const QString other = home.home() + "/other";
    const QString tryHelp = "\nTry kinloom-extract --help.\n";
    const struct {
        const char* option;
        QString first;
        QString second;
    } cases[] = {
        {"--out", out, other},
        {"--db", db, db},
        {"--jobs", "2", "1"},
        {"--split-lines", "3", "7"},
        {"--progress", "never", "never"},
    };
    for (const auto& c : cases) {
        const QString option = c.option;
        // Each value as its own argument, after "=", and the two spellings mixed.
        const QStringList spellings[] = {
            {option, c.first, option, c.second},
            {option + "=" + c.first, option + "=" + c.second},
            {option + "=" + c.first, option, c.second},
        };
        for (const QStringList& twice : spellings) {
            QStringList arguments = twice;
            if (option != "--db") arguments << "--db" << db;
            if (option != "--out") arguments << "--out" << out;
            arguments << "FTDNA_ICWs";
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const ToolResult result = extract(arguments);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "kinloom-extract: " + option + " given more than once" + tryHelp);
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_FALSE(QFileInfo::exists(other));
        }
    }
    // Flags without a value may come twice: both say the same.
    const ToolResult help = extract({"--help", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: kinloom-extract"));
}

// The text of a file of the sources, its white space made single blanks and without Markdown's
// backquotes, so that a sentence is found wherever its lines break.
QString sourceSentences(const char* relative) {
    QFile file(QStringLiteral(KINLOOM_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll()).remove('`').simplified();
}

// A file that is one match's lines alone, longer than the parts' limit, is written whole: a tree
// or a run of Other_Trees lines is never cut. The help, the manual page and the README say so
// beside "a file of at most N records is written whole", which alone would promise parts here.
TEST_F(ExtractCli, OneMatchsLinesLongerThanThePartsAreWrittenWholeAsTheDocumentsSay) {
    // The tree: a person, her mother and her grandmother.
    runSql(db, "insert into KLTree (matchID, source) values ('T', 'FTDNA');"
               "insert into KLIndividual (matchid, personId, motherId, given) values "
               "('T', 'p0', 'p1', 'Base'), ('T', 'p1', 'p2', 'Mother'), ('T', 'p2', '', 'Nan');"
               "insert into Ancestry_matchTrees (matchid, relid, given) values ('A', 1, 'G1'), "
               "('A', 2, 'G2'), ('A', 3, 'G3');");
    const ToolResult whole = extract({"--db", db, "--out", out, "FTDNA_Trees", "Other_Trees"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    QStringList lines;
    for (const char* name : {"FTDNA_Trees.csv", "Other_Trees.csv"}) {
        QFile file(out + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        lines << QString::number(file.readAll().count('\n'));
    }
    ASSERT_EQ(lines, QStringList({"4", "4"})); // the header and three records each
    const QString parted = home.home() + "/parted";
    const ToolResult split =
        extract({"--db", db, "--out", parted, "--split-lines", "2", "FTDNA_Trees", "Other_Trees"});
    EXPECT_EQ(split.exitCode, 0) << split.err.toStdString();
    EXPECT_EQ(split.out, whole.out);
    EXPECT_EQ(QDir(parted).entryList(QDir::Files),
              QStringList({"FTDNA_Trees.csv", "Other_Trees.csv"}));

    const QString rule = "so is a file of one tree, or of one match's run of Other_Trees lines, ";
    EXPECT_TRUE(
        extract({"--help"}).out.simplified().contains(rule + "longer than N: it is never cut."));
    EXPECT_TRUE(sourceSentences("packaging/man/kinloom-extract.1.in")
                    .contains(rule + "longer than .IR N : it is never cut."));
    EXPECT_TRUE(sourceSentences("README.md")
                    .contains("So is a file of one tree, or of one match's run of Other_Trees "
                              "lines, of more than N records: it is never cut."));
}

TEST(NearestName, IsOfferedOnlyWhenNearAndUnambiguous) {
    const QStringList names = {"all", "FTDNA_Segments", "FTDNA_ICWs", "Other_Trees", "Other_ICWs"};
    const struct {
        const char* typed;
        std::optional<QString> nearest;
    } cases[] = {
        {"FTDNA_Segmnts", "FTDNA_Segments"},  // a letter left out
        {"ftdna_segemnts", "FTDNA_Segments"}, // neighbours swapped, another letter case
        {"FTDNA-Segmants", "FTDNA_Segments"}, {"Other_Tree", "Other_Trees"}, {"al", "all"},
        {"Segments", std::nullopt}, // too far from every name
        {"Other_XXXXs", std::nullopt},        {"Other_ICW", "Other_ICWs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::nearestName(c.typed, names), c.nearest) << c.typed;
    // Two names equally near: neither is suggested.
    EXPECT_EQ(cli::nearestName("Kit_B", {"Kit_A", "Kit_C"}), std::nullopt);
    EXPECT_EQ(cli::editDistance("abcdef", "ABDCEF"), 1);
    EXPECT_EQ(cli::editDistance("", "abc"), 3);
}

TEST_F(ExtractCli, AnExportIsNamedWithOrWithoutItsFileExtension) {
    const ToolResult result =
        extract({"--db", db, "--out", out, "ftdna_SEGMENTS.CSV", "Other_Trees.csv"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "Writing to FTDNA_Segments.csv \nNo FTDNA Segments found\n----------\n"
                          "Writing to Other_Trees.csv \nNo Other Trees found\n----------\n");
}

TEST_F(ExtractCli, PrintsExactlyTheStatusLogAndWritesTheFiles) {
    runSql(db, "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat) values "
               "('B1', 'B2', 4, 9.99);"
               "insert into GM_ICW (kita, kitb, totalCM) values ('A1', 'A2', 20)");
    // The same export named twice (by its menu item and by its file) runs once.
    const ToolResult result = extract({"--db", db, "--out", out, "ftdna_segments", "GedMatch_ICWs",
                                       "andMeSegments", "23andMe_Segments.csv", "FTDNA_Segments"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "");
    const QString notice =
        "Any segment data extracted is from prior to 2024.  Current segments are not available "
        "due to 23andMe decision to discontinue providing segment data.  You are urged to "
        "register a complaint with 23andMe.\n";
    EXPECT_EQ(result.out,
              "Writing to FTDNA_Segments.csv \n1 written\n----------\n"
              "Writing to GedMatch_ICWs.csv \n.1 written\n----------\n" +
                  notice +
                  "Writing to 23andMe_Segments.csv \nNo 23andMe Segments found\n----------\n");
    QFile file(out + "/FTDNA_Segments.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Relative Key 1,Relative Key 2,Chr,Start Point,End Point,"
                                         "cMs,SNPs\nB1,B2,4,0,0,10.0,0\n"));
    // No options file and no application folder: the tool leaves the home folder alone.
    EXPECT_FALSE(QDir(home.documents()).exists());
}

TEST_F(ExtractCli, RunsEveryExportInMenuOrderByDefault) {
    const ToolResult result = extract({"--db", db, "--out", out});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    QStringList announced;
    for (const QString& line : result.out.split('\n'))
        if (line.startsWith("Writing to ")) announced << line.mid(11).trimmed();
    QStringList inMenuOrder;
    for (const auto& command : exports::catalog())
        inMenuOrder << command.fileName();
    EXPECT_EQ(announced, inMenuOrder);
}

TEST_F(ExtractCli, DatabaseAndFileErrorsExitWithOne) {
    // A file that is no database: the error goes to standard error, nothing to standard output.
    const QString garbage = home.home() + "/garbage.db";
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    ToolResult result = extract({"--db", garbage, "--out", out, "FTDNA_Segments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kinloom-extract: " + QDir::toNativeSeparators(garbage) +
                              ": file is not a database\n");

    // A query error is reported and the run goes on, but the exit status tells.
    runSql(db, "drop table GM_Segment; create view GM_Segment as select * from nowhere_table");
    result = extract({"--db", db, "--out", out, "GedMatch_Segments", "FTDNA_Segments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("kinloom-extract: " + QDir::toNativeSeparators(db) +
                                      ": App.GetData Database Error: no such table"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("Writing to FTDNA_Segments.csv"));

    // A column the rows lack stops that export alone; the run goes on and the status tells.
    runSql(db, "drop table MH_Chromo; create table MH_Chromo (guid1 varchar, chromosome integer);"
               "insert into MH_Chromo values ('a', 1)");
    result = extract({"--db", db, "--out", out, "MyHeritage_Segments", "FTDNA_Segments"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "kinloom-extract: " + QDir::toNativeSeparators(db) +
                              ": App.GetData Database Error: The query has no column named "
                              "guid2\n");
    EXPECT_TRUE(result.out.startsWith("Writing to MyHeritage_Segments.csv \n"
                                      "MyHeritage_Segments.csv not written\n----------\n"
                                      "Writing to FTDNA_Segments.csv \n"))
        << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(out + "/MyHeritage_Segments.csv"));
}

TEST_F(ExtractCli, OutputFolderThatCannotBeMadeIsAFileErrorNotAUsageError) {
    const QString plainFile = home.home() + "/plain file";
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    for (const QString& folder : {plainFile, plainFile + "/below", QString("/proc/kinloom-out")}) {
        SCOPED_TRACE(folder.toStdString());
        const ToolResult result = extract({"--db", db, "--out", folder, "FTDNA_Segments"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // Named whole, as the system shows it.
        EXPECT_TRUE(result.err.contains(
            "Cannot create the output folder " +
            QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()) + ": "))
            << result.err.toStdString();
    }
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

#ifndef Q_OS_WIN
// Runs a shell script with the tool as $0 and the words as $1, $2...: printf '\377' in the script
// makes the byte 0xFF, which no text that QProcess passes can hold. Names that are not UTF-8 are
// a matter of POSIX systems; Windows names are UTF-16.
ToolResult runScript(const QString& script, const QStringList& words) {
    return runTool("/bin/sh", QStringList{"-c", script, KINLOOM_EXTRACT_PATH} + words);
}

TEST_F(ExtractCli, NamesThatAreNotUtf8AreRefusedInsteadOfReadAsOtherNames) {
    // Qt reads the byte 0xFF as U+FFFD, whose UTF-8 bytes name another item.
    const QString replaced = QString(QChar(0xFFFD));
    const struct {
        const char* script;
        QString lookAlike; // what the tool would have made or read instead
    } cases[] = {
        {R"sh(exec "$0" --db "$1" --out "$2/out$(printf '\377')x")sh", "/out" + replaced + "x"},
        {R"sh(exec "$0" --db "$1" "--out=$2/out$(printf '\377')x" FTDNA_Segments)sh",
         "/out" + replaced + "x"},
        {R"sh(cp "$1" "$2/db$(printf '\377').db" &&
              exec "$0" --db "$2/db$(printf '\377').db" --out "$2/out")sh",
         "/db" + replaced + ".db"},
        // A relative name inside a current folder that is not UTF-8.
        {R"sh(mkdir "$2/in$(printf '\377')" && cd "$2/in$(printf '\377')" && "$0" --db "$1" --out out;
            status=$?; test ! -e out || echo "out was made" >&2; exit $status)sh",
         "/in" + replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ToolResult result = runScript(c.script, {db, home.home()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.contains("\\xFF") && result.err.contains("not valid UTF-8") &&
                    !result.err.contains("out was made"))
            << result.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.home() + c.lookAlike));
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}
#endif

} // namespace
} // namespace kinloom::testing
