// Exports split into thousands of parts, run by the real command-line tool: under a low limit of
// open files, killed while the new parts are being put in place, and two runs of one export in
// one folder at once.
#include "FaultSupport.h"
#include "TestDatabase.h"
#include "export/ExportLock.h"
#include "export/FileSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace kinloom::testing {
namespace {

constexpr int kSegments = 3000;
const QString kStem = QStringLiteral("FTDNA_Segments");

QString partName(int i) {
    return kStem + QLatin1Char('_') + QString::number(i) + QStringLiteral(".csv");
}

class PartSets : public FaultFixture {
protected:
    void SetUp() override {
        QString script = schemaTablesScript();
        script += QString("insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, "
                          "snpsI) with recursive n(i) as (select 1 union all select i + 1 from n "
                          "where i < %1) select 'K' || i, 'M', 1 + i % 22, i * 0.5, i, i + 100, "
                          "500 from n;")
                      .arg(kSegments);
        createDatabase(dbPath, script);
    }

    QStringList splitRun() const {
        return {"--db", dbPath, "--out", outDir, "--split-lines", "1", kStem};
    }

    // An earlier set of parts 1..n, each holding "earlier <i>".
    void writeEarlierParts(int n) const {
        for (int i = 1; i <= n; ++i)
            writeBytes(outDir + "/" + partName(i), "earlier " + QByteArray::number(i));
    }

    // Which complete set the folder holds: "earlier", "new", or "mixed" (with what it holds).
    // The lock file a killed run leaves is no part of either.
    QString whichSet(int earlierParts) const {
        QStringList names = entries(outDir);
        names.removeAll(kStem + QStringLiteral(".csv.kinloom-lock"));
        bool earlier = names.size() == earlierParts;
        bool fresh = names.size() == kSegments;
        for (int i = 1; i <= std::max(earlierParts, kSegments) && (earlier || fresh); ++i) {
            const QByteArray bytes = readBytes(outDir + "/" + partName(i));
            earlier = earlier && (i > earlierParts || bytes == "earlier " + QByteArray::number(i));
            fresh = fresh && (i > kSegments || bytes.contains("\nK" + QByteArray::number(i) + ","));
        }
        if (earlier) return "earlier";
        if (fresh) return "new";
        return "mixed: " + QString::number(names.size()) + " entries";
    }
};

#ifdef Q_OS_UNIX
TEST_F(PartSets, HundredsOfPartsNeedFewOpenFilesAndEveryJobCountGivesTheSameSet) {
    // Each part is written through to the disk; a small tmpfs, where there is one, makes that
    // quick.
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "64m", whyNot);
    // Far fewer descriptors than parts: each part is closed once it is complete.
    const auto lowLimit = [](QProcess& process) {
        process.setChildProcessModifier([] {
            const rlimit limit{256, 256};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    };
    const int parts = kSegments / 5;
    QStringList first;
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        for (const QString& name : entries(outDir))
            QFile::remove(outDir + "/" + name);
        const ToolResult tool = extract({"--db", dbPath, "--out", outDir, "--jobs",
                                         QString::number(jobs), "--split-lines", "5", kStem},
                                        lowLimit);
        EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();
        EXPECT_EQ(tool.err, "");
        EXPECT_TRUE(tool.out.endsWith(QString("Wrote %1 (5 records)\n%2 written\n----------\n")
                                          .arg(partName(parts))
                                          .arg(kSegments)))
            << tool.out.right(200).toStdString();
        EXPECT_EQ(entries(outDir).size(), parts);
        if (first.isEmpty())
            first = snapshot(outDir);
        else
            EXPECT_EQ(snapshot(outDir), first);
    }
}
#endif

// The kill comes as soon as the first earlier part is no longer what it was: the new set is
// then being put in place.
TEST_F(PartSets, AKillWhilePartsArePutInPlaceLeavesOneCompleteSetAfterTheNextRun) {
#ifdef _WIN32
    GTEST_SKIP() << "its thousands of parts, each written through to the disk, take longer than "
                    "the suite allows where no memory file system can be mounted";
#endif
    // Each part is written through to the disk; a small tmpfs, where there is one, makes that
    // quick.
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "64m", whyNot);
    const int earlierParts = kSegments + 500; // more than the new set: some are removed
    // Answers whether the kill left the folder with neither set complete; tries a few times, as
    // the kill may come too late.
    const auto killWhilePuttingInPlace = [&] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            for (const QString& name : entries(outDir)) {
                const QString path = outDir + "/" + name;
                EXPECT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively()
                                                    : QFile::remove(path));
            }
            writeEarlierParts(earlierParts);
            QProcess process;
            process.start(KINLOOM_EXTRACT_PATH, splitRun());
            if (!process.waitForStarted(10000)) return false;
            const QString first = outDir + "/" + partName(1);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60000 && process.state() == QProcess::Running &&
                   readBytes(first) == "earlier 1")
                QThread::usleep(50);
            process.kill();
            process.waitForFinished(10000);
            if (whichSet(earlierParts).startsWith("mixed")) return true;
        }
        return false;
    };

    // Restored alone: the folder holds one complete set, the earlier one when the kill came
    // before every new part was in place.
    ASSERT_TRUE(killWhilePuttingInPlace()) << "the kill never came while parts were moved";
    const bool restored = exports::restoreFileSet(outDir, kStem);
    EXPECT_EQ(whichSet(earlierParts), restored ? "earlier" : "new");

    // The next run of that export restores first and says so, then writes its file whole; no
    // part of either set stays beside it.
    ASSERT_TRUE(killWhilePuttingInPlace()) << "the kill never came while parts were moved";
    const ToolResult next = extract({"--db", dbPath, "--out", outDir, kStem});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(next.out, QString("Writing to FTDNA_Segments.csv \n"
                                "Restored the earlier files of FTDNA_Segments.csv after an "
                                "interrupted run\n"
                                "%1 written\n----------\n")
                            .arg(kSegments));
    EXPECT_EQ(entries(outDir), QStringList{"FTDNA_Segments.csv"});
}

// While one run writes an export in a folder, a second run of that export there, from the tool
// or the window, says so in one message and touches nothing: not the earlier set, not the live
// run's journal, folder aside or temporary files. The tool goes on with its next export and ends
// with status 1.
TEST_F(PartSets, ASecondRunOfAnExportLeavesTheFolderToTheRunWritingIt) {
    writeEarlierParts(3);
    // What a live run has in the folder in the middle of putting its parts in place.
    const QString aside = kStem + ".csv.kinloom-earlier-AbC123";
    ASSERT_TRUE(QDir(outDir).mkdir(aside));
    writeBytes(outDir + "/" + aside + "/" + partName(4), "earlier 4");
    writeBytes(outDir + "/" + kStem + ".csv.kinloom-journal",
               "begun\naside " + aside.toUtf8() + "\nearlier " + partName(4).toUtf8() + "\n");
    writeBytes(outDir + "/" + kStem + ".csv.kinloom-tmp-AbCd12", "being written");
    const auto live = std::make_unique<exports::ExportLock>(outDir, kStem);
    const QStringList before = snapshot(outDir);
    const QString busy = "Could not write " + QDir::toNativeSeparators(outDir + "/" + kStem) +
                         ".csv: another run is writing it in this folder";

    const ToolResult tool =
        extract({"--db", dbPath, "--out", outDir, "--split-lines", "1", kStem, "Other_ICWs"});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_EQ(tool.err, busy + "\n");
    EXPECT_EQ(tool.out, "Writing to FTDNA_Segments.csv \nFTDNA_Segments.csv not written\n"
                        "----------\nWriting to Other_ICWs.csv \nNo Other ICWs found\n"
                        "----------\n");
    EXPECT_EQ(snapshot(outDir), before);

    open(Front::Desktop);
    EXPECT_TRUE(run("FTDNASegments"));
    EXPECT_EQ(ui.messages, QStringList{busy}) << "the window's run";
    EXPECT_EQ(snapshot(outDir), before);
}

// Two real runs of one export racing in one folder, the second started a little later each
// round, so that it meets the first in each of its steps (the clean-up of what a killed run left,
// the writing of the parts, putting them in place): each run either writes its whole set or,
// finding the other at work, says so and leaves the folder alone. The folder always ends with one
// complete new set and nothing else.
TEST_F(PartSets, TwoRunsOfOneExportInOneFolderNeverMixTheirSets) {
#ifdef _WIN32
    GTEST_SKIP() << "its thousands of parts, each written through to the disk, take longer than "
                    "the suite allows where no memory file system can be mounted";
#endif
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "64m", whyNot); // quick where it can be had
    const QString busy = "Could not write " + QDir::toNativeSeparators(outDir + "/" + kStem) +
                         ".csv: another run is writing it in this folder\n";
    const auto startAfresh = [&] {
        for (const QString& name : entries(outDir))
            QFile::remove(outDir + "/" + name);
        writeEarlierParts(500);
    };
    // How long one run alone takes here: the second run starts at steps of a tenth of that.
    startAfresh();
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(extract(splitRun()).exitCode, 0);
    const qint64 alone = clock.elapsed();
    int refused = 0;
    for (int step = 0; step < 10; ++step) {
        const auto delay = static_cast<unsigned long>(alone * step / 10);
        SCOPED_TRACE(delay);
        startAfresh();
        QProcess first, second;
        first.start(KINLOOM_EXTRACT_PATH, splitRun());
        QThread::msleep(delay);
        second.start(KINLOOM_EXTRACT_PATH, splitRun());
        ASSERT_TRUE(first.waitForFinished(120000));
        ASSERT_TRUE(second.waitForFinished(120000));
        for (QProcess* run : {&first, &second}) {
            const QString err = QString::fromUtf8(run->readAllStandardError());
            if (run->exitCode() == 0) {
                EXPECT_EQ(err, "");
            } else {
                EXPECT_EQ(run->exitCode(), 1);
                EXPECT_EQ(err, busy);
                ++refused;
            }
        }
        EXPECT_EQ(whichSet(500), "new");
    }
    // Most rounds overlap; a round whose runs both wrote ran them one after the other.
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace kinloom::testing
