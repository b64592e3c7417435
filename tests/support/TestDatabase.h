#pragma once

#include <QString>
#include <QStringList>

namespace kinloom::testing {

// The statements that make every table of the program's schema, for a test database to start from.
QString schemaTablesScript();
// An insert of this many FTDNA segments (kits K<i> and M<i % 977>, chromosomes 1 to 22): enough
// rows for an export that is still writing when a test stops or fails it.
QString manySegmentsSql(int count);
// Creates (or extends) a database file for a test and runs the given SQL script in it.
void createDatabase(const QString& path, const QString& sql = {});
// Runs a script in an existing database (a separate connection from the one under test).
void runSql(const QString& path, const QString& sql);
// Every row of a query, each as its columns' texts joined by "|"; NULL reads as "<null>".
QStringList queryRows(const QString& path, const QString& sql);
// Every row of every table (sorted by table name, in rowid order), for before/after comparisons.
QStringList dumpAllRows(const QString& path);
// Overwrites one page of the database with zeros: SQLite then finds it malformed when it reads it.
void damagePage(const QString& db, int page);
// The middle leaf page of a table or index; 0 when it has none.
int middleLeafPage(const QString& db, const QString& name);

} // namespace kinloom::testing
