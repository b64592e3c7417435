/*
 * Makes and checks the database schema for DatabaseSession by walking the steps in schema_ in
 * order. A step is a setting, a table, a column or an index. CreateDatabaseTables runs each step
 * and stops at the first failure, checkDatabaseTables only applies the settings, and missingSchema
 * lists what a database lacks without changing it, for the read-only report. Failures are shown
 * through schemaFailed or the AddColumn and CreateIndex helpers, and the method returns false.
 */
#include "app/DatabaseSession.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"

namespace kinloom {

bool DatabaseSession::CreateDatabaseTables() {
    using Kind = schema::Step::Kind;
    // No transaction: every step that ran stays in effect when a later one fails.
    for (const schema::Step& step : schema_) {
        switch (step.kind) {
        case Kind::Setting:
        case Kind::CreateTable:
            try {
                // A Setting carries its statement in step.a; createStatement builds a table's
                // statement from the step.
                if (step.kind == Kind::Setting)
                    db_.execute(step.a);
                else
                    db_.execute(schema::createStatement(step));
            } catch (const DatabaseError& error) {
                schemaFailed(QString::fromUtf8(error.what()));
                // Later steps are not tried once one fails.
                return false;
            }
            break;
        // Only a Failed result stops the walk; any other Change goes on to the next step.
        case Kind::AddColumn:
            // AddColumn has shown the engine's message itself.
            if (AddColumn(QString::fromUtf8(step.a), QString::fromUtf8(step.b),
                          QString::fromUtf8(step.c)) == Change::Failed)
                return false;
            break;
        case Kind::CreateIndex:
            if (CreateIndex(QString::fromUtf8(step.a), QString::fromUtf8(step.b)) == Change::Failed)
                return false;
            break;
        }
    }
    return true;
}

bool DatabaseSession::checkDatabaseTables() {
    try {
        // No tables, columns or indexes are added here.
        schema::applySettings(db_);
    } catch (const DatabaseError& error) {
        schemaFailed(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QStringList DatabaseSession::missingSchema() {
    using Kind = schema::Step::Kind;
    QStringList missing;
    for (const schema::Step& step : schema_) {
        switch (step.kind) {
        // A setting has nothing in the database to look for.
        case Kind::Setting:
            break;
        case Kind::CreateTable:
            if (!db_.tableExists(step.a))
                missing << QStringLiteral("table ") + QString::fromUtf8(step.a);
            break;
        // step.b is the table and step.a the column, so a missing column "Name" of table "People"
        // is listed as "column People.Name".
        case Kind::AddColumn:
            // A missing table is named once, as a table.
            if (db_.tableExists(step.b) && !db_.columnDeclaration(step.b, step.a))
                missing << QStringLiteral("column ") + QString::fromUtf8(step.b) +
                               QLatin1Char('.') + QString::fromUtf8(step.a);
            break;
        case Kind::CreateIndex:
            if (!db_.indexExists(step.a))
                missing << QStringLiteral("index ") + QString::fromUtf8(step.a);
            break;
        }
    }
    return missing;
}

QString DatabaseSession::readOnlyReport() {
    const QStringList missing = missingSchema();
    // With "table X" and "index Y" missing, this ends "not added: table X, index Y".
    return missing.isEmpty()
               ? QStringLiteral("Read-only database: opened for reading only, nothing added")
               : QStringLiteral("Read-only database: opened for reading only, not added: ") +
                     missing.join(QStringLiteral(", "));
}

} // namespace kinloom
