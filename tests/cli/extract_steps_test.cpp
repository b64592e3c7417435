#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "TempHome.h"
#include "TestDatabase.h"
#include "cli/ExtractSteps.h"
#include "export/ExportCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// The tool's five steps, each reached on its own: where a step ends the run, nothing of the steps
// after it happens, and what a step leaves behind is what the next one needs.
namespace kinloom::testing {
namespace {

using cli::checkStep;
using cli::Destination;
using cli::ExtractSession;
using cli::Invocation;
using cli::MadeFolder;
using cli::parseStep;

class ExtractSteps : public ::testing::Test {
protected:
    void SetUp() override {
        db = home.makeFolder("db") + "/Kinloom.db";
        QString script = schemaTablesScript();
        script += "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, p1, p2, cmfloat, snpsI) "
                  "values ('A1', 'B2', 3, 100, 200, 7.5, 900);\n";
        createDatabase(db, script);
        out = home.home() + "/made/out";
    }

    Invocation parsed(const QStringList& arguments) {
        auto result = parseStep(arguments, {}, exports::catalog());
        if (const int* status = std::get_if<int>(&result)) {
            ADD_FAILURE() << "the arguments end the run with " << *status;
            return {};
        }
        return std::get<Invocation>(std::move(result));
    }

    TempHome home;
    QString db;
    QString out;
};

TEST_F(ExtractSteps, ParseEndsTheRunOnlyForHelpVersionAndUsageErrors) {
    const struct {
        QStringList arguments;
        std::vector<QByteArray> bytes;
        std::optional<int> ends; // nothing: the run goes on
    } cases[] = {
        {{"--help"}, {}, 0},
        {{"--version"}, {}, 0},
        {{"--db", "x.db"}, {}, 2},                       // no --out
        {{"--db", "x.db", "--out", "o", "Nope"}, {}, 2}, // no such export
#ifndef Q_OS_WIN
        // Bytes the system gave that are not UTF-8; Windows gives the arguments as UTF-16.
        {{"--db", "x.db", "--out", "o"}, {QByteArray("\xff", 1)}, 2},
#endif
        {{"--db", "x.db", "--out", "o", "FTDNA_Segments"}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = parseStep(c.arguments, c.bytes, exports::catalog());
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        if (c.ends) {
            ASSERT_TRUE(std::holds_alternative<int>(result));
            EXPECT_EQ(std::get<int>(result), *c.ends);
        } else {
            ASSERT_TRUE(std::holds_alternative<Invocation>(result));
            const Invocation& run = std::get<Invocation>(result);
            ASSERT_EQ(run.exports.size(), 1u);
            EXPECT_EQ(run.exports.front()->stem(), QStringLiteral("FTDNA_Segments"));
        }
    }
}

TEST_F(ExtractSteps, CheckMakesTheFolderOnlyForARunThatWillWrite) {
    // A database that is no file, and a look at the database (--list): the run ends here and no
    // folder is made.
    for (const QStringList& arguments :
         {QStringList{"--db", home.home() + "/none.db", "--out", out},
          QStringList{"--db", db, "--out", out, "--list"}}) {
        MadeFolder made;
        const auto result = checkStep(parsed(arguments), exports::catalog(), made);
        ASSERT_TRUE(std::holds_alternative<int>(result));
        EXPECT_FALSE(QFileInfo::exists(home.home() + "/made"));
    }

    // A run that writes: the folder and its missing parent are made, named absolute and native,
    // and taken back whole when a later step ends the run.
    MadeFolder made;
    const Invocation run = parsed({"--db", db, "--out", out});
    const auto result = checkStep(run, exports::catalog(), made);
    ASSERT_TRUE(std::holds_alternative<Destination>(result));
    const Destination& destination = std::get<Destination>(result);
    EXPECT_EQ(destination.outputFolder, QDir::toNativeSeparators(out));
    EXPECT_EQ(destination.shownDatabase, QDir::toNativeSeparators(db));
    EXPECT_TRUE(QFileInfo(out).isDir());
    made.takeBack();
    EXPECT_FALSE(QFileInfo::exists(home.home() + "/made"));
}

TEST_F(ExtractSteps, AFailedOpenTakesTheMadeFolderBackAndRunsNoExport) {
    QFile notADatabase(db);
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly | QIODevice::Truncate));
    notADatabase.write("not a database, only text that is long enough to be read as a header");
    notADatabase.close();

    const Invocation run = parsed({"--db", db, "--out", out, "--progress", "never"});
    MadeFolder made;
    auto checked = checkStep(run, exports::catalog(), made);
    ASSERT_TRUE(std::holds_alternative<Destination>(checked));
    ExtractSession session(run, std::get<Destination>(std::move(checked)), exports::catalog());
    EXPECT_EQ(session.open(made), std::optional<int>(cli::Failure));
    EXPECT_FALSE(QFileInfo::exists(home.home() + "/made"));
}

TEST_F(ExtractSteps, OpenRunAndCloseWriteTheFilesAndAnswerTheExitStatus) {
    const Invocation run =
        parsed({"--db", db, "--out", out, "--progress", "never", "--jobs", "1", "FTDNA_Segments"});
    MadeFolder made;
    auto checked = checkStep(run, exports::catalog(), made);
    ASSERT_TRUE(std::holds_alternative<Destination>(checked));
    ExtractSession session(run, std::get<Destination>(std::move(checked)), exports::catalog());
    ASSERT_EQ(session.open(made), std::nullopt);
    const cli::JobsEnd ended = session.run();
    EXPECT_EQ(ended, cli::JobsEnd::CarriedOn);
    EXPECT_EQ(session.close(ended), cli::Success);
    QFile file(out + "/FTDNA_Segments.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("A1,B2,3,100,200,7.5,900"));
}

} // namespace
} // namespace kinloom::testing
