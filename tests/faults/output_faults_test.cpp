// Faults of the output folder: deleted between two exports, read-only, full.
#include "FaultSupport.h"

#include <QDir>
#include <QRegularExpression>

namespace kinloom::testing {
namespace {

using OutputFaults = FaultFixture;

TEST_F(OutputFaults, DeletedFolderFallsBackToTheApplicationFolderInTheDesktopProgram) {
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    ASSERT_TRUE(run("FTDNASegments"));
    ASSERT_TRUE(QDir(outDir).removeRecursively());

    EXPECT_TRUE(run("GedMatchSegments"));
    EXPECT_TRUE(ui.messages.isEmpty()) << lastMessage().toStdString();
    const auto rows = expectWellFormedExport(home.appFolder() + "/GedMatch_Segments.csv");
    EXPECT_GT(rows.size(), 400u);
    EXPECT_TRUE(logText.endsWith(QStringLiteral("Writing to GedMatch_Segments.csv \n%1 written\n"
                                                "----------\n")
                                     .arg(rows.size())))
        << logText.toStdString();
    // The chosen folder is neither recreated nor forgotten.
    EXPECT_FALSE(QFileInfo::exists(outDir));
    EXPECT_EQ(app->options().record().OutputFolder, outDir);
}

TEST_F(OutputFaults, DeletedFixedFolderOfTheCommandLineToolStopsEachExport) {
    writeSampleDatabase(dbPath);
    open(Front::CommandLine);
    ASSERT_TRUE(run("FTDNASegments"));
    ASSERT_TRUE(QDir(outDir).removeRecursively());
    logText.clear();

    // Both kinds of procedure: the standard one asks for the folder after its query, the walked
    // trees before it.
    for (const char* item : {"GedMatchSegments", "MyHeritageTrees"}) {
        SCOPED_TRACE(item);
        const qsizetype shown = ui.messages.size();
        EXPECT_TRUE(run(item));
        ASSERT_EQ(ui.messages.size(), shown + 1);
        EXPECT_EQ(lastMessage(),
                  "The output folder does not exist: " + QDir::toNativeSeparators(outDir));
    }
    EXPECT_EQ(logText.count(" not written\n----------\n"), 2) << logText.toStdString();
    EXPECT_FALSE(logText.contains(QRegularExpression("[0-9] written")));
    EXPECT_FALSE(QFileInfo::exists(outDir));
    EXPECT_FALSE(QFileInfo::exists(home.documents())); // no fallback folder either
}

// Root ignores the permission bits, so the folder is made read-only the way root meets it: on a
// file system mounted read-only.
TEST_F(OutputFaults, ReadOnlyFolderStopsEachExportAndChangesNothing) {
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "1m", whyNot);
    if (!disk) GTEST_SKIP() << whyNot.toStdString();
    writeSampleDatabase(dbPath);
    for (const char* name : {"Other_ICWs.csv", "MyHeritage_Trees.csv"})
        writeBytes(filePath(name), "the earlier good export\n");
    ASSERT_TRUE(disk->setReadOnly(true));
    open(Front::Desktop);
    const auto before = snapshot(outDir);

    // Two with an earlier file to keep, one without.
    for (const char* item : {"OtherICWs", "MyHeritageTrees", "GedMatchICWs"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(run(item));
        EXPECT_TRUE(lastMessage().startsWith("Could not create " + outDir))
            << lastMessage().toStdString();
        EXPECT_TRUE(logText.endsWith(" not written\n----------\n")) << logText.toStdString();
    }
    EXPECT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(snapshot(outDir), before);

    // The command-line tool meets the same folder: each message on standard error, every export
    // tried, exit status 1.
    const ToolResult tool =
        extract({"--db", dbPath, "--out", outDir, "Other_ICWs", "GedMatch_ICWs"});
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_EQ(tool.err.count("Could not create " + outDir), 2) << tool.err.toStdString();
    EXPECT_EQ(tool.out, "Writing to Other_ICWs.csv \nOther_ICWs.csv not written\n----------\n"
                        "Writing to GedMatch_ICWs.csv \nGedMatch_ICWs.csv not written\n"
                        "----------\n");
    EXPECT_EQ(snapshot(outDir), before);
    disk->setReadOnly(false);
}

// A real full disk while thousands of rows are written: the earlier file of the same name stays
// as it was and nothing else is left behind.
TEST_F(OutputFaults, FullDiskKeepsTheEarlierFilesAndLeavesNoPartialFile) {
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "64k", whyNot);
    if (!disk) GTEST_SKIP() << whyNot.toStdString();
    writeSampleDatabase(dbPath, 4); // 2000 FTDNA matches, 8000 Ancestry ICWs, 80 FTDNA trees
    const struct {
        const char* item;
        const char* file;
    } cases[] = {
        {"FTDNARelatives", "FTDNA_Relatives.csv"},
        {"OtherICWs", "Other_ICWs.csv"},
        {"FTDNATrees", "FTDNA_Trees.csv"},
    };
    for (const auto& c : cases)
        writeBytes(filePath(c.file), "the earlier good export\n");
    open(Front::Desktop);
    const auto before = snapshot(outDir);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_TRUE(run(c.item));
        EXPECT_TRUE(lastMessage().contains(c.file)) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().endsWith("No space left on device"))
            << lastMessage().toStdString();
        EXPECT_EQ(snapshot(outDir), before);
        EXPECT_TRUE(logText.endsWith(QString(c.file) + " not written\n----------\n"))
            << logText.toStdString();
    }
    EXPECT_EQ(ui.messages.size(), 3);
}

// A disk that fills while the parts of a split export are written, or that has room for less
// than the whole file when it is saved: the message names the export file, never a temporary
// name, and gives the system's reason.
TEST_F(OutputFaults, FullDiskMessagesNameTheExportFileAndTheReason) {
    QString whyNot;
    const auto disk = SmallDisk::mount(outDir, "64k", whyNot);
    if (!disk) GTEST_SKIP() << whyNot.toStdString();
    const QRegularExpression temporaryName("\\.csv\\.[A-Za-z0-9]{6}");

    const QString largerDb = home.makeFolder("larger") + "/Kinloom.db";
    writeSampleDatabase(largerDb, 4);
    writeBytes(filePath("FTDNA_Relatives_1.csv"), "the earlier good part\n");
    const auto before = snapshot(outDir);
    const ToolResult split =
        extract({"--db", largerDb, "--out", outDir, "--split-lines", "300", "FTDNA_Relatives"});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_TRUE(split.out.endsWith("FTDNA_Relatives.csv not written\n----------\n"))
        << split.out.toStdString();
    EXPECT_TRUE(split.err.contains(filePath("FTDNA_Relatives.csv") + ": No space left on device"))
        << split.err.toStdString();
    EXPECT_FALSE(split.err.contains(temporaryName)) << split.err.toStdString();
    EXPECT_EQ(snapshot(outDir), before);
    // Written whole, the file fills the disk while its rows are written: the whole path too.
    const ToolResult whole = extract({"--db", largerDb, "--out", outDir, "FTDNA_Relatives"});
    EXPECT_EQ(whole.exitCode, 1);
    EXPECT_EQ(whole.err, "Could not write " +
                             QDir::toNativeSeparators(filePath("FTDNA_Relatives.csv")) +
                             ": No space left on device\n");
    EXPECT_EQ(snapshot(outDir), before);

    // Nearly full: the whole file (about 14 KB) fits in the program's buffers but not on the
    // disk, so the disk is found full only when the file is saved.
    writeBytes(filePath("filler"), QByteArray(56 * 1024, 'x'));
    writeSampleDatabase(dbPath);
    open(Front::Desktop);
    const auto nearlyFull = snapshot(outDir);
    EXPECT_TRUE(run("GedMatchICWs"));
    EXPECT_TRUE(logText.endsWith("GedMatch_ICWs.csv not written\n----------\n"))
        << logText.toStdString();
    EXPECT_TRUE(lastMessage().contains("GedMatch_ICWs.csv")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().endsWith("No space left on device")) << lastMessage().toStdString();
    EXPECT_FALSE(lastMessage().contains(temporaryName)) << lastMessage().toStdString();
    EXPECT_EQ(snapshot(outDir), nearlyFull);
}

} // namespace
} // namespace kinloom::testing
