// What kinloom-extract prints reaches a Command Prompt as the text it is, names beyond ASCII
// included: on a console as characters, whatever the console's code page; redirected to a file or
// a pipe as UTF-8 bytes with CR LF, the same bytes as on other systems.
#include "FaultSupport.h"
#include "WindowsSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

struct Printed {
    int status = -1;
    QByteArray bytes;
};

// Standard output and standard error of a run into one pipe, in the order written.
Printed redirected(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments);
    if (!process.waitForFinished(120000)) return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

// A run on a console of its own: what the console's screen shows afterwards, a "\n" after each
// row.
Printed onConsole(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KINLOOM_CONSOLE_SCREEN_PATH),
                  QStringList{KINLOOM_EXTRACT_PATH} + arguments);
    if (!process.waitForFinished(120000)) return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

// The rows a console shows for text written to it: a row per line, without blanks at its end.
QString rowsOf(const QString& text) {
    QStringList rows = text.split(QStringLiteral("\n"));
    for (QString& row : rows) {
        if (row.endsWith(QLatin1Char('\r'))) row.chop(1);
        while (row.endsWith(QLatin1Char(' ')))
            row.chop(1);
    }
    return rows.join(QLatin1Char('\n'));
}

TEST(ConsoleText, NamesBeyondAsciiReachAConsoleAsCharactersAndARedirectionAsUtf8) {
    TempHome home;
    const QString folder = native(home.makeFolder(QStringLiteral("Jürgen/Göteborg 日本")));
    const QString db = folder + QStringLiteral("\\Kinloom.db");
    writeSampleDatabase(db);
    const QString damaged = folder + QStringLiteral("\\damaged.db");
    writeBytes(damaged, QByteArray(2048, 'x'));
    const QString out = folder + QStringLiteral("\\out");
    // A folder where the export's file would go: the export fails and names the file.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("\\GedMatch_ICWs.csv")));

    // Each through another writer of the tool: a usage error, a message of the opening database,
    // and the status log with a message between its lines. No progress display: what it draws
    // depends on the time.
    const struct {
        const char* what;
        QStringList arguments;
        int status;
        QString named; // the path the output names
    } cases[] = {
        {"a database that does not exist",
         {"--db", folder + "\\nosuch.db", "--out", folder + "\\x"},
         2,
         "kinloom-extract: " + folder + "\\nosuch.db: "},
        {"a database that is not one", {"--db", damaged, "--out", out}, 1, damaged},
        {"an export file that cannot be written",
         {"--db", db, "--out", out, "--progress", "never", "GedMatch_ICWs"},
         1,
         out + "\\GedMatch_ICWs.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Printed file = redirected(c.arguments);
        EXPECT_EQ(file.status, c.status) << file.bytes.constData();
        // UTF-8 bytes, lines ended by CR LF.
        EXPECT_TRUE(file.bytes.contains(c.named.toUtf8())) << file.bytes.constData();
        EXPECT_EQ(QString::fromUtf8(file.bytes).toUtf8(), file.bytes);
        EXPECT_TRUE(file.bytes.endsWith("\r\n")) << file.bytes.constData();
        EXPECT_EQ(bareLineFeeds(file.bytes), 0) << file.bytes.constData();

        const Printed console = onConsole(c.arguments);
        ASSERT_NE(console.status, 201) << "no console could be made";
        EXPECT_EQ(console.status, c.status);
        // The console shows the very text that went into the file; its last row is the cursor's,
        // empty after the last line break.
        EXPECT_EQ(QString::fromUtf8(console.bytes), rowsOf(QString::fromUtf8(file.bytes)) + "\n");
    }
}

} // namespace
} // namespace kinloom::testing
