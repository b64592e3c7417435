// Where the files go on Windows and how their lines end: the application folder under the user's
// Documents folder, paths shown and stored with backslashes, the status log and the tool's output
// in CR LF, and the options file and export files in line feeds, byte for byte as elsewhere.
#include "FaultSupport.h"
#include "WindowsSupport.h"
#include "app/AppFolder.h"
#include "export/ExportCatalog.h"
#include "export/ProgramContext.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

TEST(WindowsDocuments, TheDesktopProgramKeepsItsFilesInDocumentsStrandwiseWithNativePaths) {
    struct {
        TempHome home; // first: the rest lives in it
        ScriptedUserInterface ui;
        StatusLog log;
        std::unique_ptr<App> app;
    } h;
    h.app = std::make_unique<App>(h.ui, h.log, desktopWorkplace());
    QByteArray raw; // the log as written, before any line-end conversion
    h.log.subscribe([&raw](const QString& text) { raw += text.toUtf8(); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_EQ(QDir::cleanPath(documents), QDir::cleanPath(h.home.documents()));
    const QString db =
        native(h.home.makeFolder(QStringLiteral("Genealogy data ü")) + "/Kinloom.db");
    writeSampleDatabase(db);
    ASSERT_TRUE(db.contains(QStringLiteral(":\\")) && !db.contains(QLatin1Char('/')))
        << db.toStdString();

    h.ui.queueAnswer(Answer::Action);
    h.ui.queueFile(db);
    ASSERT_EQ(h.app->runGuarded([&] { h.app->Event_Open(); }), App::Ending::Finished);
    ASSERT_TRUE(h.app->database().isConnected()) << h.ui.messages.join('|').toStdString();

    const QString appFolder = native(documents) + QStringLiteral("\\Strandwise");
    EXPECT_EQ(detail::appFolderPath(), appFolder);
    EXPECT_EQ(h.app->options().GetOutputtFolder(), appFolder);
    const QString options = appFolder + QStringLiteral("\\KinloomOptions.txt");
    EXPECT_EQ(readBytes(options), ("Kinloom.db\n" + db + "\n\n").toUtf8());
    EXPECT_EQ(raw, ("Database: " + db + "\r\nOutput to: " + appFolder +
                    "\r\nSelect export option from top menu\r\n----------\r\n")
                       .toUtf8());

    // An export: its log lines end in CR LF, its file's records in a line feed only.
    raw.clear();
    const exports::ExportCommand* command = exports::findExport(QStringLiteral("FTDNASegments"));
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(
        h.app->runGuarded([&] { exports::runExport(h.app->database().exportPlace(), *command); }),
        App::Ending::Finished);
    EXPECT_TRUE(raw.startsWith("Writing to FTDNA_Segments.csv \r\n")) << raw.constData();
    EXPECT_TRUE(raw.endsWith(" written\r\n----------\r\n")) << raw.constData();
    EXPECT_EQ(bareLineFeeds(raw), 0) << raw.constData();
    const QString file = appFolder + QStringLiteral("\\FTDNA_Segments.csv");
    EXPECT_GT(expectWellFormedExport(file).size(), 10u); // a CR before a line feed fails it
    EXPECT_TRUE(readBytes(file).endsWith("\n") && !readBytes(file).endsWith("\r\n"));

    // Saved on close: still line feeds, with the output folder, and nothing else in the folder
    // but the options file and the export.
    h.app->options().useOutputFolder(appFolder);
    h.app->options().SaveOptions();
    EXPECT_EQ(readBytes(options), ("Kinloom.db\n" + db + "\n" + appFolder + "\n").toUtf8());
    QStringList left = entries(appFolder);
    left.sort();
    EXPECT_EQ(left, (QStringList{"FTDNA_Segments.csv", "KinloomOptions.txt"}));
}

TEST(WindowsDocuments, TheToolPrintsCrLfOnceAndWritesTheSameFilesAsTheDesktopProgram) {
    TempHome home;
    const QString db = native(home.makeFolder(QStringLiteral("data ü")) + "/Kinloom.db");
    writeSampleDatabase(db);
    const QString out = native(home.makeFolder(QStringLiteral("tool out")));
    const QString desktopOut = native(home.makeFolder(QStringLiteral("desktop out")));

    QProcess tool;
    tool.start(QStringLiteral(KINLOOM_EXTRACT_PATH),
               {"--db", db, "--out", out, "--jobs", "1", "FTDNA_Segments", "GedMatch_ICWs"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QByteArray printed = tool.readAllStandardOutput();
    // The log's CR LF reaches the console as it is: no line feed alone, no CR doubled.
    EXPECT_TRUE(printed.startsWith("Writing to FTDNA_Segments.csv \r\n")) << printed.constData();
    EXPECT_EQ(bareLineFeeds(printed), 0) << printed.constData();
    EXPECT_FALSE(printed.contains("\r\r")) << printed.constData();
    EXPECT_EQ(crLineFeeds(printed), 6) << printed.constData();

    ScriptedUserInterface ui;
    StatusLog log;
    App desktop(ui, log, commandLineWorkplace(desktopOut, db));
    ASSERT_TRUE(desktop.database().OpenDatabase());
    for (const char* item : {"FTDNASegments", "GedMatchICWs"}) {
        const exports::ExportCommand* command = exports::findExport(QString::fromLatin1(item));
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(desktop.runGuarded(
                      [&] { exports::runExport(desktop.database().exportPlace(), *command); }),
                  App::Ending::Finished);
        const QByteArray written = readBytes(out + "\\" + command->fileName());
        EXPECT_FALSE(written.isEmpty());
        EXPECT_TRUE(written == readBytes(desktopOut + "\\" + command->fileName())) << item;
        EXPECT_GT(expectWellFormedExport(out + "\\" + command->fileName()).size(), 10u);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

} // namespace
} // namespace kinloom::testing
