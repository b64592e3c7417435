// The hooks of the export run: stopping between rows, progress, and an output that fails.
#include "ExportFixture.h"
#include "core/Errors.h"
#include "export/ExportFile.h"
#include "export/ExportRun.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <new>

namespace kinloom::testing {
namespace {

using ExportHooksTest = ExportFixture;

QString segmentRows(int n) {
    QString sql = "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, snpsI) "
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                  QString::number(n) +
                  ") select 'K' || i, 'M' || i, 1 + i % 22, i * 0.5, i, i + 100, 500 from n;";
    return sql;
}

QString treeRows(int n) {
    return "insert into KLTree (matchID, source) with recursive n(i) as (select 1 union all select "
           "i + 1 from n where i < " +
           QString::number(n) +
           ") select 'T' || i, 'FTDNA' from n;"
           "insert into KLIndividual (matchid, personId, given) select matchID, 'P' || matchID, "
           "'N' from KLTree;";
}

TEST_F(ExportHooksTest, StopBetweenRowsKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    fill(segmentRows(5000) + treeRows(300));
    open();
    const struct {
        const char* item;
        const char* file;
        int answersBeforeStop; // the hook is asked once after the query, then before every row
        const char* logTail;
    } cases[] = {
        {"FTDNASegments", "FTDNA_Segments.csv", 0, "FTDNA_Segments.csv not written\n----------\n"},
        {"FTDNASegments", "FTDNA_Segments.csv", 2500,
         "FTDNA_Segments.csv not written\n----------\n"},
        {"FTDNATrees", "FTDNA_Trees.csv", 0, "\nFTDNA_Trees.csv not written\n----------\n"},
        {"FTDNATrees", "FTDNA_Trees.csv", 150, ".\nFTDNA_Trees.csv not written\n----------\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 after %2").arg(c.item).arg(c.answersBeforeStop).toStdString());
        ASSERT_TRUE(writeFile(filePath(c.file), "the earlier good export\n"));
        logText.clear();

        int asked = 0;
        exports::ExportHooks hooks;
        hooks.stopRequested = [&] { return asked++ >= c.answersBeforeStop; };
        exports::ExportContext context =
            exports::contextOf(app->database().exportPlace(), std::move(hooks));
        exports::runExport(context, *exports::findExport(c.item));

        EXPECT_EQ(asked, c.answersBeforeStop + 1) << "asked again after it said stop";
        EXPECT_EQ(readFile(c.file), "the earlier good export\n");
        EXPECT_EQ(filesInOutput(), QStringList{c.file});
        EXPECT_TRUE(logText.endsWith(c.logTail)) << logText.toStdString();
        EXPECT_FALSE(QRegularExpression("[0-9] written\n").match(logText).hasMatch());
        EXPECT_TRUE(ui.messages.isEmpty());
        QFile::remove(filePath(c.file));
    }
}

TEST_F(ExportHooksTest, ProgressCountsRowsAndKnowsTheTotalOfAWholeTable) {
    fill(segmentRows(1200) + treeRows(250) +
         "insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2) select eKit2, eKit1 from FTDNA_Chromo2 "
         "where rowid <= 300;"
         "insert into GM_Kit (kit_num) values ('A1'), ('A2'), ('A3');");
    open();
    const struct {
        const char* item;
        qint64 rows;
        std::optional<qint64> total;
    } cases[] = {
        {"FTDNASegments", 1200, 1200},          // one table read whole
        {"FTDNAICWs", 300, 300},                // one table, sorted
        {"GedMatchRelatives", 3, std::nullopt}, // a join: counting it costs as much as reading it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<exports::RunProgress> told;
        exports::ExportHooks hooks;
        hooks.progress = [&](const exports::RunProgress& progress) { told.push_back(progress); };
        exports::ExportContext context =
            exports::contextOf(app->database().exportPlace(), std::move(hooks));
        exports::runExport(context, *exports::findExport(c.item));
        // The query's stage first, with the total where it is known; then every row.
        ASSERT_EQ(told.size(), static_cast<std::size_t>(c.rows) + 1);
        EXPECT_EQ(told[0].stage, exports::RunStage::Query);
        EXPECT_EQ(told[0].read, 0);
        for (std::size_t i = 0; i < told.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(told[i].stage, exports::RunStage::Rows);
            }
            EXPECT_EQ(told[i].read, static_cast<qint64>(i));
            EXPECT_EQ(told[i].total, c.total);
        }
    }
}

// A walk reads its person table whole before the trees that need it: a stage of its own, told
// before the first tree is counted. Its count is of trees, which only the walk can tell; its
// total is of the matches it reads.
TEST_F(ExportHooksTest, ProgressOfAWalkTellsItsPersonsAndCountsTreesApartFromMatches) {
    // 250 trees with a base person, and 50 matches whose tree has none.
    fill(treeRows(250) +
         "insert into KLTree (matchID, source) with recursive n(i) as (select 1 union all select "
         "i + 1 from n where i < 50) select 'X' || i, 'FTDNA' from n;");
    open();
    std::vector<exports::RunProgress> told;
    exports::ExportHooks hooks;
    hooks.progress = [&](const exports::RunProgress& progress) { told.push_back(progress); };
    exports::ExportContext context =
        exports::contextOf(app->database().exportPlace(), std::move(hooks));
    exports::runExport(context, *exports::findExport("FTDNATrees"));

    // The stages in the order told, each once.
    std::vector<exports::RunStage> stages;
    for (const exports::RunProgress& progress : told)
        if (stages.empty() || stages.back() != progress.stage) stages.push_back(progress.stage);
    EXPECT_EQ(stages,
              (std::vector<exports::RunStage>{exports::RunStage::Query, exports::RunStage::Persons,
                                              exports::RunStage::Rows}));
    const auto persons = std::find_if(told.begin(), told.end(), [](const auto& progress) {
        return progress.stage == exports::RunStage::Persons;
    });
    ASSERT_NE(persons, told.end());
    EXPECT_EQ(persons->counted, 0); // before the first tree
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().stage, exports::RunStage::Rows);
    EXPECT_EQ(told.back().read, 300);
    EXPECT_EQ(told.back().total, 300);
    EXPECT_EQ(told.back().counted, 250);
    EXPECT_TRUE(logText.endsWith("250 written\n----------\n")) << logText.toStdString();
}

// A device that passes the first bytes on to the real export file and then refuses, as a disk
// that fills up would.
class FailingAfter : public QIODevice {
public:
    FailingAfter(QIODevice& target, qint64 limit) : target_(target), limit_(limit) {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (written_ + size > limit_) {
            setErrorString("No space left on device");
            return -1;
        }
        written_ += size;
        return target_.write(data, size);
    }

private:
    QIODevice& target_;
    qint64 limit_;
    qint64 written_ = 0;
};

class FailingOutput : public exports::ExportOutput {
public:
    FailingOutput(const QString& path, qint64 limit)
        : file_(path), device_(file_.device(), limit) {}
    QIODevice& device() override { return device_; }
    void commit() override { file_.commit(); }

private:
    exports::ExportFile file_;
    FailingAfter device_;
};

TEST_F(ExportHooksTest, WritingThatFailsAfterSomeBytesStopsTheCommandAndKeepsTheEarlierFile) {
    fill(segmentRows(200000)); // several megabytes: the writer hands them on in parts
    open();
    for (const qint64 limit : {qint64(0), qint64(1) << 20, qint64(3) << 20}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "the earlier good export\n"));
        logText.clear();
        ui.messages.clear();

        exports::ExportContext context = exports::contextOf(app->database().exportPlace());
        context.openOutput = [limit](const QString& path) {
            return std::make_unique<FailingOutput>(path, limit);
        };
        exports::runExport(context, *exports::findExport("FTDNASegments"));
        // The whole path, as every other message about the file names it.
        EXPECT_EQ(ui.messages,
                  QStringList{"Could not write " +
                              QDir::toNativeSeparators(filePath("FTDNA_Segments.csv")) +
                              ": No space left on device"});
        EXPECT_EQ(readFile("FTDNA_Segments.csv"), "the earlier good export\n");
        EXPECT_EQ(filesInOutput(), QStringList{"FTDNA_Segments.csv"});
        EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \nFTDNA_Segments.csv not written\n"
                           "----------\n");
    }
}

// A row writer that runs out of memory after so many rows, as a family's mapping might.
class ExhaustedWriter : public exports::RowWriter {
public:
    ExhaustedWriter(std::unique_ptr<exports::RowWriter> real, int rows)
        : real_(std::move(real)), rows_(rows) {}
    exports::RowOutcome write(const RowSet& row, exports::CsvWriter& out) override {
        if (rows_-- == 0) throw std::bad_alloc();
        return real_->write(row, out);
    }

private:
    std::unique_ptr<exports::RowWriter> real_;
    int rows_;
};

// Running out of memory stops the command with a message that says so and names the file, in
// the window (at the command boundary, which must not take the path of last resort) and in parts.
TEST_F(ExportHooksTest, RunningOutOfMemoryStopsTheCommandAndSaysSo) {
    fill(segmentRows(5000));
    open();
    const exports::ExportCommand& command = *exports::findExport("FTDNASegments");
    exports::ExportPlan plan = exports::planFor(command);
    plan.bind = [bind = plan.bind](exports::ExportContext& context, const RowSet& first) {
        return std::make_unique<ExhaustedWriter>(bind(context, first), 3000);
    };
    const QStringList earlier = {"FTDNA_Segments.csv", "FTDNA_Segments_1.csv"};
    for (const QString& name : earlier)
        ASSERT_TRUE(writeFile(filePath(name), name.toUtf8()));
    for (const std::optional<qint64> split :
         {std::optional<qint64>(), std::optional<qint64>(1000)}) {
        SCOPED_TRACE(split.value_or(0));
        logText.clear();
        ui.messages.clear();
        exports::ExportContext context = exports::contextOf(app->database().exportPlace());
        context.layout.splitLines = split;
        EXPECT_EQ(app->runGuarded([&] { exports::runExport(context, command, plan); }),
                  App::Ending::Finished);
        EXPECT_EQ(ui.messages,
                  QStringList{"Could not write " +
                              QDir::toNativeSeparators(filePath("FTDNA_Segments.csv")) +
                              ": the program ran out of memory"});
        EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \nFTDNA_Segments.csv not written\n"
                           "----------\n");
        EXPECT_EQ(filesInOutput(), earlier);
        for (const QString& name : earlier)
            EXPECT_EQ(readFile(name), name.toUtf8());
    }
}

} // namespace
} // namespace kinloom::testing
