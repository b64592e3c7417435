/*
 * Builds and inspects SQLite files for tests through the C API; each call opens its own connection
 * by path, and a unique_ptr closes it on every way out, throws included. open and exec are the
 * building blocks: open throws when the file cannot be opened, and exec throws with SQLite's
 * message when a script fails. createDatabase runs a whole script in one transaction. queryRows
 * turns results into text lines, and dumpAllRows and the page helpers build on it. damagePage
 * reads the page size through queryRows, then writes zeros straight into the file.
 */
#include "TestDatabase.h"

#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace kinloom::testing {

namespace {
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db open(const QString& path, bool create) {
    sqlite3* raw = nullptr;
    // Without the create flag a missing file is an error rather than a new empty database, so
    // runSql and queryRows throw on a wrong path instead of inventing a file.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // The handle is owned before rc is checked, so a handle that comes back with a failure code is
    // still closed when the throw unwinds.
    Db db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open test database: " + path.toStdString());
    return db;
}

void exec(sqlite3* db, const QString& sql) {
    // An empty script returns at once; createDatabase's default script is empty, and the VACUUM
    // below then gives the file its header.
    if (sql.isEmpty()) return;
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // error may stay null even on failure; the message is copied into a std::string before
        // sqlite3_free releases SQLite's buffer.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("test SQL failed: " + message);
    }
}
} // namespace

// Each create statement ends with ";\n", so the whole schema runs as one exec call in the order
// schema::tables() gives.
QString schemaTablesScript() {
    QString script;
    for (const auto& table : schema::tables())
        script += QString::fromStdString(schema::createStatement(table)) + QStringLiteral(";\n");
    return script;
}

// The recursive CTE counts i from 1 to count. For i = 978 the second kit is M1 again, since 978 %
// 977 = 1, and i = 22 gives chromosome 1 + 0 = 1; cM is i / 100, and p2 always lies 100 past p1.
// With count 0 or less, the seed row still yields i = 1, so one row is inserted.
QString manySegmentsSql(int count) {
    return QStringLiteral(
               "insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome, cmfloat, p1, p2, snpsI) "
               "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
               "select 'K' || i, 'M' || (i % 977), 1 + i % 22, i * 0.01, i, i + 100, 500 from n;")
        .arg(count);
}

void createDatabase(const QString& path, const QString& sql) {
    // One transaction: a fixture of every table otherwise costs a sync to disk per table.
    Db db = open(path, true);
    exec(db.get(), QStringLiteral("BEGIN"));
    // When the script fails, exec throws before COMMIT and the connection closes with the
    // transaction open, which SQLite rolls back, so none of the script's changes remain.
    exec(db.get(), sql);
    exec(db.get(), QStringLiteral("COMMIT"));
    // SQLite writes nothing for an empty script, and a 0-byte file is no database to the program:
    // VACUUM gives the new database its header page, as a real database file has.
    if (QFileInfo(path).size() == 0) exec(db.get(), QStringLiteral("VACUUM"));
}

void runSql(const QString& path, const QString& sql) {
    exec(open(path, false).get(), sql);
}

// sqlite3_prepare_v2 compiles only the first statement of sql; stepping ends at the first result
// other than SQLITE_ROW.
QStringList queryRows(const QString& path, const QString& sql) {
    Db db = open(path, false);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("test query failed: ") + sqlite3_errmsg(db.get()));
    // The finalizer is attached only after a successful prepare, when raw is a real statement.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    QStringList rows;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            // NULL gets a placeholder so that it differs from an empty text, which stays an empty
            // cell.
            if (sqlite3_column_type(raw, i) == SQLITE_NULL)
                cells << QStringLiteral("<null>");
            else
                cells << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                    sqlite3_column_bytes(raw, i));
        }
        // A row (1, NULL, 'a') becomes "1|<null>|a".
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// SQLite's internal sqlite_ tables are left out. Each table's rows follow a "# name" line, so two
// dumps are equal only when they have the same tables with the same rows in the same order.
QStringList dumpAllRows(const QString& path) {
    QStringList all;
    const QStringList tables = queryRows(
        path, "select name from sqlite_master where type='table' and name not like 'sqlite_%' "
              "order by name");
    for (const QString& table : tables) {
        all << QStringLiteral("# ") + table;
        all << queryRows(path, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
    }
    return all;
}

void damagePage(const QString& db, int page) {
    // With no rows, value(0) is an empty string and toInt gives 0, which the assertion rejects.
    const int pageSize = queryRows(db, "pragma page_size").value(0).toInt();
    ASSERT_GT(pageSize, 0);
    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are numbered from 1: with 4096-byte pages, page 3 starts at offset 8192.
    ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, '\0')), pageSize);
}

int middleLeafPage(const QString& db, const QString& name) {
    const QStringList pages =
        queryRows(db, QString("select pageno from dbstat where name = '%1' and pagetype = 'leaf' "
                              "order by pageno")
                          .arg(name));
    // Leaf pages 5, 6, 9 and 12 give index 4 / 2 = 2, that is page 9.
    return pages.isEmpty() ? 0 : pages[pages.size() / 2].toInt();
}

} // namespace kinloom::testing
