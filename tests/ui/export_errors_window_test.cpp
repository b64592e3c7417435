// An error inside one export leaves the window running: that command ends with its message shown
// once, the next command works, and the options file stays as it was.
#include "ToolRun.h"
#include "UiHarness.h"

#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

TEST(ExportErrorsInTheWindow, DamagedPageStopsThatCommandAndTheWindowCarriesOn) {
    ScriptedDesk desk;
    const QString db = desk.home.makeFolder(QStringLiteral("Family data ü")) + "/Kinloom.db";
    const ToolResult made =
        runTool(QStringLiteral(KINLOOM_SAMPLE_DB_EXE), {"--out", db, "--scale", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const int page = middleLeafPage(db, QStringLiteral("FTDNA_Chromo2"));
    ASSERT_GT(page, 0);
    damagePage(db, page);
    ASSERT_TRUE(desk.startWith(db));
    desk.window().show();
    const QByteArray options = readBytes(desk.home.optionsFile());
    ASSERT_FALSE(options.isEmpty());
    const QString earlierFile = desk.app().options().GetOutputtFolder() + "/FTDNA_Segments.csv";
    {
        QFile file(earlierFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the earlier good export\n");
    }

    for (const char* item : {"FTDNASegments", "FTDNARelatives"})
        ASSERT_TRUE(desk.trigger(item)) << item;

    EXPECT_EQ(desk.ui.messages,
              QStringList{"App.GetData Database Error: database disk image is malformed"});
    EXPECT_FALSE(desk.exitCode);
    EXPECT_TRUE(desk.window().isVisible());
    EXPECT_EQ(readBytes(desk.home.optionsFile()), options);
    EXPECT_TRUE(desk.notes().endsWith("Writing to FTDNA_Segments.csv \n"
                                      "FTDNA_Segments.csv not written\n----------\n"
                                      "Writing to FTDNA_Relatives.csv \n500 written\n----------\n"))
        << desk.notes().toStdString();
    EXPECT_EQ(readBytes(earlierFile), "the earlier good export\n");
}

} // namespace
} // namespace kinloom::testing
