/*
 * Runs one program for a test and returns its exit code, with both output streams decoded as UTF-8
 * and passed through lineFeeds.
 */
#include "ToolRun.h"

#include "LineFeeds.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace kinloom::testing {

ToolResult runTool(const QString& program, const QStringList& arguments,
                   const std::function<void(QProcess&)>& prepare) {
    QProcess process;
    // prepare runs before start, so the settings it makes on the QProcess apply to the child.
    if (prepare) prepare(process);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished) << program.toStdString() << " did not finish within a minute";
    // A program that overran is killed and given five more seconds, so what it wrote can still be
    // read.
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The exit code is kept only for a normal exit within time; anything else gives -1.
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            lineFeeds(QString::fromUtf8(process.readAllStandardOutput())),
            lineFeeds(QString::fromUtf8(process.readAllStandardError()))};
}

} // namespace kinloom::testing
