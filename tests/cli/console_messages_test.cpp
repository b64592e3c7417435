#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "cli/ConsoleUserInterface.h"
#include "cli/RecordedOutput.h"

#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// What the console prints for one message, shown directly or recorded and told later (as an
// export that runs beside others does).
QString printed(const std::function<void(UserInterface&)>& show, bool recorded) {
    std::FILE* errors = std::tmpfile();
    EXPECT_NE(errors, nullptr);
    {
        cli::ConsoleUserInterface console(errors);
        console.setDatabase(QStringLiteral("/data/tree.db"),
                            cli::ConsoleUserInterface::DatabaseStage::Open);
        if (recorded) {
            cli::RecordedOutput said;
            cli::RecordingUserInterface recorder(said);
            show(recorder);
            StatusLog log;
            said.replay(log, console);
        } else {
            show(console);
        }
    }
    std::rewind(errors);
    QByteArray bytes;
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, errors))
        bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(errors);
    return QString::fromUtf8(bytes);
}

// The database is named before a database error because of the message's kind: a message of
// another kind is printed as it is, whatever its words.
TEST(ConsoleMessages, OnlyADatabaseErrorNamesTheDatabase) {
    const struct {
        const char* name;
        std::function<void(UserInterface&)> show;
        QString expected;
    } cases[] = {
        {"database error",
         [](UserInterface& ui) {
             showDatabaseError(ui, QStringLiteral("App.GetData"), QStringLiteral("disk I/O error"));
         },
         QStringLiteral("kinloom-extract: /data/tree.db: App.GetData Database Error: disk I/O "
                        "error\n")},
        {"notice with the same words",
         [](UserInterface& ui) {
             showMessage(ui, QStringLiteral("Could not save a Database Error: note.csv"));
         },
         QStringLiteral("Could not save a Database Error: note.csv\n")},
    };
    for (const auto& c : cases)
        for (const bool recorded : {false, true})
            EXPECT_EQ(printed(c.show, recorded), c.expected)
                << c.name << (recorded ? " (recorded)" : "");
}

} // namespace
} // namespace kinloom::testing
