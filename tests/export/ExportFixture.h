#pragma once

#include "LineFeeds.h"
#include "ScriptedUserInterface.h"
#include "TempHome.h"
#include "TestDatabase.h"
#include "app/App.h"
#include "export/ProgramContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kinloom::testing {

// A database with the full schema in a temporary home, opened by an App whose output folder is
// a temporary folder; the status log is collected from the moment the database is open.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dbPath = home.makeFolder(QStringLiteral("data dir")) + QStringLiteral("/Kinloom test.db");
        outDir = home.makeFolder(QStringLiteral("export ø"));
        QString script = schemaTablesScript();
        createDatabase(dbPath, script);
    }

    // Opens the database (after the test filled it) and starts collecting the log.
    void open() {
        app = std::make_unique<App>(ui, log, commandLineWorkplace(outDir, dbPath));
        ASSERT_TRUE(app->database().OpenDatabase())
            << ui.messages.join(QLatin1Char('|')).toStdString();
        log.subscribe([this](const QString& text) { logText += lineFeeds(text); });
    }

    void fill(const QString& sql) { runSql(dbPath, sql); }

    void run(const char* itemName) {
        const exports::ExportCommand* command = exports::findExport(QString::fromLatin1(itemName));
        ASSERT_NE(command, nullptr) << itemName;
        exports::runExport(app->database().exportPlace(), *command);
    }

    QString filePath(const QString& name) const { return outDir + QLatin1Char('/') + name; }

    // Writes a file at a full path (an earlier export, say); false when it cannot be opened.
    bool writeFile(const QString& path, const QByteArray& content) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(content);
        return true;
    }

    QByteArray readFile(const QString& name) const {
        QFile file(filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return file.readAll();
    }

    QStringList filesInOutput() const {
        return QDir(outDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    TempHome home;
    QString dbPath;
    QString outDir;
    ScriptedUserInterface ui;
    StatusLog log;
    QString logText;
    std::unique_ptr<App> app;
};

} // namespace kinloom::testing
