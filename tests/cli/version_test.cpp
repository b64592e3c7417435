// --version on both programs: the version the build was configured with, the licence notice,
// and for the desktop program no display needed.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

QString expectedText(const QString& program) {
    return program + " (Kinloom DB Extract) " KINLOOM_PROJECT_VERSION "\n"
                     "Copyright (C) 2021-2026 Kinloom DB Extract developers.\n"
                     "License GPLv3+: GNU GPL version 3 or later "
                     "<https://gnu.org/licenses/gpl.html>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n";
}

TEST(Version, BothProgramsPrintTheBuildsVersionAndLicenceAndExit) {
    const struct {
        const char* path;
        QString program;
    } programs[] = {{KINLOOM_EXTRACT_PATH, "kinloom-extract"},
                    {KINLOOM_DB_EXTRACT_PATH, "kinloom-db-extract"}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.path);
        // No display at all: neither a display server nor a platform named for Qt.
        const ToolResult result = runTool(p.path, {"--version"}, [](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(name);
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, expectedText(p.program));
        EXPECT_EQ(result.err, "");
    }
    // Among other arguments too, as the tool's help is.
    const ToolResult among = runTool(KINLOOM_EXTRACT_PATH, {"--db", "nowhere.db", "--version"});
    EXPECT_EQ(among.exitCode, 0);
    EXPECT_EQ(among.out, expectedText("kinloom-extract"));
}

TEST(Version, TheManualPagesCarryTheSameVersion) {
    for (const char* page :
         {KINLOOM_MAN_DIR "/kinloom-extract.1", KINLOOM_MAN_DIR "/kinloom-db-extract.1",
          KINLOOM_MAN_DIR "/kinloom-sample-db.1"}) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        const QByteArray title = file.readLine();
        EXPECT_TRUE(title.startsWith(".TH ")) << page;
        EXPECT_TRUE(title.contains("\"Kinloom DB Extract " KINLOOM_PROJECT_VERSION "\""))
            << title.toStdString();
    }
}

} // namespace
} // namespace kinloom::testing
