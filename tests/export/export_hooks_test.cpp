// The hooks of the export run: stopping between rows, progress, and an output that fails.
#include "ExportFixture.h"
#include "app/Errors.h"
#include "export/ExportFile.h"

#include <QIODevice>
#include <QRegularExpression>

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
        exports::ExportContext context = exports::contextOf(*app, std::move(hooks));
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

TEST_F(ExportHooksTest, ProgressCountsRowsAndKnowsTheNumberOfTrees) {
    fill(segmentRows(1200) + treeRows(250));
    open();
    const struct {
        const char* item;
        qint64 rows;
        std::optional<qint64> total;
    } cases[] = {
        {"FTDNASegments", 1200, std::nullopt},
        {"FTDNATrees", 250, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::pair<qint64, std::optional<qint64>>> told;
        exports::ExportHooks hooks;
        hooks.progress = [&](qint64 done, std::optional<qint64> total) {
            told.emplace_back(done, total);
        };
        exports::ExportContext context = exports::contextOf(*app, std::move(hooks));
        exports::runExport(context, *exports::findExport(c.item));
        ASSERT_EQ(told.size(), static_cast<std::size_t>(c.rows));
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].first, static_cast<qint64>(i + 1));
            EXPECT_EQ(told[i].second, c.total);
        }
    }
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

TEST_F(ExportHooksTest, WritingThatFailsAfterSomeBytesKeepsTheEarlierFile) {
    fill(segmentRows(200000)); // several megabytes: the writer hands them on in parts
    open();
    for (const qint64 limit : {qint64(0), qint64(1) << 20, qint64(3) << 20}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "the earlier good export\n"));
        logText.clear();

        exports::ExportContext context = exports::contextOf(*app);
        context.openOutput = [limit](const QString& path) {
            return std::make_unique<FailingOutput>(path, limit);
        };
        EXPECT_THROW(exports::runExport(context, *exports::findExport("FTDNASegments")), FileError);
        EXPECT_EQ(readFile("FTDNA_Segments.csv"), "the earlier good export\n");
        EXPECT_EQ(filesInOutput(), QStringList{"FTDNA_Segments.csv"});
        EXPECT_FALSE(logText.contains("written"));
    }
}

} // namespace
} // namespace kinloom::testing
