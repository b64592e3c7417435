// Exports on threads of their own: with MinGW-w64's runtime a thread that ends after using Qt's
// regular expressions (a folder listing with name filters does) could crash the program at random
// as it ended. A run of every export, several exports at a time, ends cleanly every time and
// writes what a run in turn writes.
#include "FaultSupport.h"
#include "WindowsSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

TEST(WindowsThreads, EveryRunOfConcurrentExportsEndsCleanlyWithTheFilesOfARunInTurn) {
    TempHome home;
    const QString db = native(home.makeFolder(QStringLiteral("data")) + "/Kinloom.db");
    writeSampleDatabase(db);
    const QString inTurn = native(home.makeFolder(QStringLiteral("in turn")));
    const ToolResult reference = extract({"--db", db, "--out", inTurn, "--jobs", "1"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    const QStringList names = entries(inTurn);
    ASSERT_EQ(names.size(), exportCount());

    // Each run crashed about every other time before the export threads were kept to the end.
    for (int run = 1; run <= 6; ++run) {
        SCOPED_TRACE(run);
        const QString out = native(home.makeFolder(QString("concurrent %1").arg(run)));
        const ToolResult tool = extract({"--db", db, "--out", out, "--jobs", run % 2 ? "2" : "4"});
        ASSERT_EQ(tool.exitCode, 0) << tool.err.toStdString() << tool.out.toStdString();
        EXPECT_EQ(tool.err, QString());
        EXPECT_EQ(tool.out, reference.out);
        EXPECT_EQ(entries(out), names);
        for (const QString& name : names)
            EXPECT_TRUE(readBytes(out + "\\" + name) == readBytes(inTurn + "\\" + name))
                << name.toStdString();
    }
}

} // namespace
} // namespace kinloom::testing
