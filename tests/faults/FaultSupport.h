#pragma once

#include "ScriptedUserInterface.h"
#include "TempHome.h"
#include "ToolRun.h"
#include "app/App.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace kinloom::testing {

// The start of the message of the handler of last resort; the error's own text follows.
extern const QString kUnhandledPrefix;

// --- files and folders

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Every entry of a folder (hidden ones included, so a left-over temporary file shows), each as its
// name, size and a digest of its content, for before/after comparisons.
QStringList snapshot(const QString& folder);
// The names of a folder's entries, hidden ones included.
QStringList entries(const QString& folder);

// A small tmpfs mounted over a folder for one test, unmounted when it goes away. Needs root and a
// machine that allows mounting: mount() answers nothing and says why when it cannot.
class SmallDisk {
public:
    static std::unique_ptr<SmallDisk> mount(const QString& folder, const QString& size,
                                            QString& whyNot);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const QString& path() const { return path_; }
    // Remounts the disk read-only (or read-write again); false when the kernel refuses.
    bool setReadOnly(bool readOnly);

private:
    explicit SmallDisk(QString path) : path_(std::move(path)) {}
    QString path_;
};

// --- CSV

// A strict RFC 4180 reader for the files the exports write: records end with "\n" (the last one
// too), a field holding a comma, a quote, a CR or an LF must be quoted, and quotes inside a quoted
// field are doubled. Answers the records, or nothing with the reason in error.
std::optional<std::vector<std::vector<QByteArray>>> parseCsv(const QByteArray& data,
                                                             QString& error);

// Checks one export file: well-formed, every record as wide as the header, and every number
// column written by the number rules: one decimal for centimorgans, plain digits for counts. An
// infinite real is written as printf("%.1f") writes it: "inf" or "-inf".
// Answers the records after the header.
std::vector<std::vector<QByteArray>> expectWellFormedExport(const QString& path);

// --- databases

// A populated sample database (kinloom-sample-db) written to path.
void writeSampleDatabase(const QString& path, int scale = 1);
// Every table of the schema, with 600,000 FTDNA segments: enough that an export of them is still
// writing when a test stops it.
void writeManySegmentsDatabase(const QString& path);
// A digest of every row of every table, exact to the byte (types included), for before/after
// comparisons of large databases.
QByteArray rowsDigest(const QString& path);
// Every row of every table of the original's tables, read through the original's columns only (a
// column that the schema steps added later is left out), for before/after comparisons.
QStringList dumpOriginalColumns(const QString& original, const QString& current);

// The number of exports the program offers.
qsizetype exportCount();

// --- the command-line tool

// Runs the real kinloom-extract, as a script would; prepare as runTool takes it.
ToolResult extract(const QStringList& arguments,
                   const std::function<void(QProcess&)>& prepare = {});

// --- the application

// An application object in a temporary home with scripted dialogs, opened on a database either
// as the desktop program opens it (options, application folder, output falling back to it) or as
// the command-line tool does (no options file, a fixed output folder).
class FaultFixture : public ::testing::Test {
protected:
    enum class Front { Desktop, CommandLine };

    // Opens dbPath with the output folder outDir; fails the test when it does not open.
    void open(Front front);
    // Runs one export at a command boundary, as a menu command or the tool runs it; false when
    // the error handler of last resort ended it.
    bool run(const char* itemName);
    // Every export, each at its own boundary; the item names of those that ended in an error.
    QStringList runAll();

    // Checks that no data row changed since open() (unless the test cleared rowsAtOpen because
    // the file is gone or damaged on purpose). With KINLOOM_SHOW_FAULTS set, it also prints what
    // the user saw: the messages and the status log.
    void TearDown() override;

    QString filePath(const QString& name) const { return outDir + QLatin1Char('/') + name; }
    QString lastMessage() const { return ui.messages.isEmpty() ? QString() : ui.messages.last(); }

    TempHome home; // first: everything else lives in it
    QString dbPath = home.makeFolder(QStringLiteral("data ü")) + QStringLiteral("/Kinloom.db");
    QString outDir = home.makeFolder(QStringLiteral("exports"));
    ScriptedUserInterface ui;
    StatusLog log;
    QString logText;
    std::unique_ptr<App> app;
    QByteArray rowsAtOpen; // rowsDigest(dbPath) once open() has run
};

} // namespace kinloom::testing
