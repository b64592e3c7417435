/*
 * Test helpers for the fault tests: reading, writing and fingerprinting files and folders, a
 * strict CSV reader with a check of export files against per-column number rules, digests of a
 * database's rows, a size-limited tmpfs mount that can be switched between read-only and
 * read-write, and a fixture that opens the app as the window or the command-line tool would and
 * runs exports under the app's guard. FaultFixture::open must come before run or runAll; it stores
 * a digest of every table's rows, and TearDown closes the database with its upkeep and compares
 * the digest again, so an export that changed a data row fails its test. Setting
 * KINLOOM_SHOW_FAULTS prints the collected messages and status log.
 */
#include "FaultSupport.h"

#include "LineFeeds.h"
#include "RootUser.h"
#include "SampleDb.h"
#include "TestDatabase.h"
#include "export/ExportCatalog.h"
#include "export/ProgramContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace kinloom::testing {

const QString kUnhandledPrefix = QStringLiteral(
    "An unexpected error has been encountered and the app needs to shut down.  Insure that one "
    "of the files is not open in another app.\n\n");

// A file that cannot be opened reads as the text "<missing>" rather than throwing, so a comparison
// with expected bytes fails with a readable value; a real file holding exactly those bytes looks
// the same.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Throws on a failed open or a short write, so a test never goes on with partial input.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
}

// Hidden and system entries count too, "." and ".." never, and the names are sorted so two
// listings compare in order.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each file becomes its name, size and first 12 hex digits of its SHA-1; a folder becomes its name
// with a slash and is not descended into. Comparing two snapshots shows any file added, removed or
// changed.
QStringList snapshot(const QString& folder) {
    QStringList all;
    for (const QString& name : entries(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir()) {
            all << name + QStringLiteral("/");
            continue;
        }
        const QByteArray bytes = readBytes(path);
        all << QStringLiteral("%1 (%2 bytes, %3)")
                   .arg(name)
                   .arg(bytes.size())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12)));
    }
    return all;
}

// --- SmallDisk

std::unique_ptr<SmallDisk> SmallDisk::mount(const QString& folder, const QString& size,
                                            QString& whyNot) {
    // Returns null with a reason instead of failing, so the caller can skip the test on a machine
    // where mounting is impossible.
    if (!runningAsRoot()) {
        whyNot = QStringLiteral("mounting a small tmpfs needs root");
        return nullptr;
    }
    QDir().mkpath(folder);
    if (QProcess::execute(QStringLiteral("mount"),
                          {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}) != 0) {
        whyNot = QStringLiteral("this machine does not allow mounting a tmpfs");
        return nullptr;
    }
    // A SmallDisk is only made once mount has succeeded, so the destructor's umount has a mount to
    // undo.
    return std::unique_ptr<SmallDisk>(new SmallDisk(folder));
}

SmallDisk::~SmallDisk() {
    QProcess::execute(QStringLiteral("umount"), {path_});
}

// Remounts in place; true when mount exits with status 0.
bool SmallDisk::setReadOnly(bool readOnly) {
    return QProcess::execute(QStringLiteral("mount"),
                             {"-o", readOnly ? "remount,ro" : "remount,rw", path_}) == 0;
}

// --- CSV

std::optional<std::vector<std::vector<QByteArray>>> parseCsv(const QByteArray& data,
                                                             QString& error) {
    // Every record, the last included, must end with a line feed, and a CR outside quotes is
    // refused; quoted fields may hold commas, line feeds and doubled quotes. Empty input gives
    // zero records; any fault gives nullopt with the message in error.
    std::vector<std::vector<QByteArray>> records;
    std::vector<QByteArray> record;
    qsizetype i = 0;
    const qsizetype n = data.size();
    // Reports the byte offset at the point of failure and the 1-based number of the record being
    // read.
    auto fail = [&](const char* what) {
        error = QStringLiteral("%1 at byte %2 (record %3)")
                    .arg(QLatin1String(what))
                    .arg(i)
                    .arg(records.size() + 1);
        return std::nullopt;
    };
    while (i < n) {
        QByteArray field;
        if (data[i] == '"') {
            ++i;
            for (;;) {
                if (i >= n) return fail("unterminated quoted field");
                if (data[i] == '"') {
                    // A doubled quote inside quotes is one quote: "a""b" gives a"b.
                    if (i + 1 < n && data[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += data[i++];
            }
            // After a closing quote only a comma, a line feed or the end of data may follow, so
            // "a"b is refused.
            if (i < n && data[i] != ',' && data[i] != '\n')
                return fail("text after a closing quote");
        } else {
            while (i < n && data[i] != ',' && data[i] != '\n') {
                if (data[i] == '"' || data[i] == '\r') return fail("bare quote or CR");
                field += data[i++];
            }
        }
        record.push_back(field);
        // A field running to the end of data means the final line feed is absent: "a,b" fails here
        // at byte 3.
        if (i >= n) return fail("last record without its end of line");
        // A line feed closes the record; a comma goes on to the next field, so "a,\n" gives the
        // record {a, ""}.
        if (data[i++] == '\n') records.push_back(std::exchange(record, {}));
    }
    // Reached when the data ends right after a comma, as in "a,", which leaves a record open.
    if (!record.empty()) return fail("last record without its end of line");
    return records;
}

namespace {
enum class NumberRule { None, Integer, OneDecimal };

NumberRule ruleOf(const QByteArray& title) {
    // Keyed by the exact header title; a column whose title is not listed gets no check.
    static const std::map<QByteArray, NumberRule> rules{
        {"Chr", NumberRule::Integer},
        {"Start Point", NumberRule::Integer},
        {"End Point", NumberRule::Integer},
        {"SNPs", NumberRule::Integer},
        {"Segments", NumberRule::Integer},
        {"Seq", NumberRule::Integer},
        {"Birth Year", NumberRule::Integer},
        {"Death Year", NumberRule::Integer},
        {"cMs", NumberRule::OneDecimal},
        {"Shared cMs", NumberRule::OneDecimal},
        {"Longest Segment", NumberRule::OneDecimal},
        {"Total cMs", NumberRule::OneDecimal},
        {"Largest Segment", NumberRule::OneDecimal},
    };
    const auto it = rules.find(title);
    return it == rules.end() ? NumberRule::None : it->second;
}
} // namespace

// Faults are reported with ADD_FAILURE and checking goes on; returns the data rows without the
// header, or nothing when the file did not parse or held no record. Record numbers in messages
// count the header as 1, hence r + 2.
std::vector<std::vector<QByteArray>> expectWellFormedExport(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QString error;
    auto records = parseCsv(readBytes(path), error);
    if (!records) {
        ADD_FAILURE() << name.toStdString() << ": " << error.toStdString();
        return {};
    }
    if (records->empty()) return {};
    const std::vector<QByteArray> header = records->front();
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    // Exactly one digit after the point, or inf: 12.2 passes, while 12.25 and 12 fail.
    static const QRegularExpression oneDecimal(QStringLiteral("^-?([0-9]+\\.[0-9]|inf)$"));
    std::vector<std::vector<QByteArray>> rows(records->begin() + 1, records->end());
    int numberFaults = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // A row with the wrong field count is reported and its numbers are not checked.
        if (row.size() != header.size()) {
            ADD_FAILURE() << name.toStdString() << " record " << r + 2 << " has " << row.size()
                          << " fields, the header " << header.size();
            continue;
        }
        for (std::size_t c = 0; c < row.size(); ++c) {
            const NumberRule rule = ruleOf(header[c]);
            if (rule == NumberRule::None) continue;
            const QString value = QString::fromLatin1(row[c]);
            const bool ok =
                (rule == NumberRule::Integer ? integer : oneDecimal).match(value).hasMatch();
            // Only the first three number faults of a file are reported, to keep one bad column
            // from flooding the output.
            if (!ok && ++numberFaults <= 3)
                ADD_FAILURE() << name.toStdString() << " record " << r + 2 << ", "
                              << header[c].toStdString() << ": \"" << row[c].left(40).toStdString()
                              << "\" breaks the number rule";
        }
    }
    return rows;
}

// --- databases

void writeSampleDatabase(const QString& path, int scale) {
    // The fixed seed makes the same scale give the same database each time.
    sampledb::generate(std::filesystem::path(path.toStdU16String()),
                       sampledb::Settings{scale, 20210101});
}

void writeManySegmentsDatabase(const QString& path) {
    createDatabase(path, schemaTablesScript() + manySegmentsSql(600000));
}

// Tables other than SQLite's own are read in name order and their rows in rowid order; each value
// adds its storage type, byte length and bytes, so the integer 1 and the text '1' differ, as do
// NULL and an empty text.
QByteArray rowsDigest(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is closed even when a prepare failure throws below.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    QCryptographicHash hash(QCryptographicHash::Md5); // finds changes, nothing more
    const QStringList tables = queryRows(
        path, "select name from sqlite_master where type='table' and name not like 'sqlite_%' "
              "order by name");
    for (const QString& table : tables) {
        hash.addData(table.toUtf8());
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = "select * from \"" + table.toUtf8() + "\" order by rowid";
        if (sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot read " + table.toStdString());
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // SQLite's five storage types, 1 to 5, become the characters '1' to '5'.
                const char type = static_cast<char>('0' + sqlite3_column_type(stmt, i));
                // The blob is fetched before its length, the order SQLite asks for; it is null for
                // NULL and for empty values, and then only the type and size are hashed.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                const int size = sqlite3_column_bytes(stmt, i);
                hash.addData(QByteArrayView(&type, 1));
                hash.addData(QByteArray::number(size) + ':');
                if (bytes) hash.addData(QByteArrayView(bytes, size));
            }
            hash.addData("\n");
        }
        sqlite3_finalize(stmt);
    }
    return hash.result().toHex();
}

// Column lists come from the original database and values from the current one, so columns added
// to current since are left out; each table begins with a "# name" line.
QStringList dumpOriginalColumns(const QString& original, const QString& current) {
    QStringList all;
    const QStringList tables =
        queryRows(original, "select name from sqlite_master where type='table' and name not like "
                            "'sqlite_%' order by name");
    for (const QString& table : tables) {
        const QStringList columns = queryRows(
            original, QStringLiteral("select '\"' || name || '\"' from pragma_table_info('%1') "
                                     "order by cid")
                          .arg(table));
        all << QStringLiteral("# ") + table;
        all << queryRows(current, QStringLiteral("select %1 from \"%2\" order by rowid")
                                      .arg(columns.join(QLatin1Char(',')), table));
    }
    return all;
}

qsizetype exportCount() {
    return static_cast<qsizetype>(exports::catalog().size());
}

// --- the command-line tool

ToolResult extract(const QStringList& arguments, const std::function<void(QProcess&)>& prepare) {
    return runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments, prepare);
}

// --- FaultFixture

void FaultFixture::open(Front front) {
    if (front == Front::Desktop) {
        // As the window's user sets it up: the output folder, then the database, chosen with the
        // File menu's commands.
        app = std::make_unique<App>(ui, log);
        app->InitializeApp();
        app->options().useOutputFolder(outDir);
        ui.queueFile(dbPath);
        app->options().chooseDatabase();
    } else {
        // As the command-line tool sets itself up: no options file, the output folder and the
        // database named.
        app = std::make_unique<App>(ui, log, commandLineWorkplace(outDir, dbPath));
    }
    // A failed ASSERT leaves open early with rowsAtOpen empty, and TearDown then skips the row
    // comparison.
    ASSERT_TRUE(app->database().OpenDatabase()) << ui.messages.join(QLatin1Char('|')).toStdString();
    rowsAtOpen = rowsDigest(dbPath);
    // Subscribed after the digest, so logText holds only what runs log from here on.
    log.subscribe([this](const QString& text) { logText += lineFeeds(text); });
}

bool FaultFixture::run(const char* itemName) {
    const exports::ExportCommand* command = exports::findExport(QString::fromLatin1(itemName));
    // An item name the catalogue lacks throws rather than counting as a failed run.
    if (!command) throw std::invalid_argument(itemName);
    // True only when the guarded run ended as Finished; every other ending gives false.
    return app->runGuarded([&] { exports::runExport(app->database().exportPlace(), *command); }) ==
           App::Ending::Finished;
}

void FaultFixture::TearDown() {
    // Empty when open never got as far as the digest.
    if (!rowsAtOpen.isEmpty()) {
        // The close-time statements are part of every run.
        if (app) app->database().closeWithUpkeep();
        EXPECT_EQ(rowsDigest(dbPath), rowsAtOpen) << "a data row of the database changed";
    }
    // Output is printed only when the variable is set; messages are cut to 400 characters and the
    // log to 3000.
    if (qEnvironmentVariableIsEmpty("KINLOOM_SHOW_FAULTS")) return;
    std::printf("--- messages\n");
    for (const QString& message : ui.messages)
        std::printf("[%s]\n", message.left(400).toUtf8().constData());
    std::printf("--- status log\n%s--- end\n", logText.left(3000).toUtf8().constData());
}

// Runs each export of the program's catalogue in catalogue order and returns the item names whose
// runs did not finish; an empty list means all did.
QStringList FaultFixture::runAll() {
    QStringList failed;
    for (const exports::ExportCommand& command : exports::catalog())
        if (!run(command.itemName)) failed << QString::fromLatin1(command.itemName);
    return failed;
}

} // namespace kinloom::testing
