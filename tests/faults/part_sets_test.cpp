// Exports split into thousands of parts, run by the real command-line tool: under a low limit of
// open files, and killed while the new parts are being put in place.
#include "FaultSupport.h"
#include "TestDatabase.h"
#include "db/Schema.h"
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
        QString script;
        for (const auto& table : schema::tables())
            script += QString::fromStdString(schema::createStatement(table)) + ";\n";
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
    QString whichSet(int earlierParts) const {
        const QStringList names = entries(outDir);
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

} // namespace
} // namespace kinloom::testing
