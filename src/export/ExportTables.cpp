/*
 * Builds an empty in-memory database from the schema steps and prepares each export's query on it
 * to find the tables that query reads. Call schemaModel first and pass its connection to
 * tablesRead, which can be reused for every command. A tree export that walks ancestors also reads
 * its person table, so that table is added to the list.
 */
#include "export/ExportTables.h"

#include "db/TablesRead.h"
#include "export/ExportCatalog.h"

#include <type_traits>

namespace kinloom::exports {

Connection schemaModel(std::span<const schema::Step> steps) {
    Connection model(QStringLiteral(":memory:"));
    for (const schema::Table& table : schema::tablesOf(steps))
        model.execute(schema::createStatement(table));
    return model;
}

QStringList tablesRead(const ExportCommand& command, Connection& model) {
    const ExportPlan plan = planFor(command);
    QStringList tables;
    for (const std::string& table : kinloom::tablesRead(model, plan.query.toStdString()))
        tables << QString::fromStdString(table);
    std::visit(
        [&tables](const auto& source) {
            if constexpr (std::is_same_v<std::decay_t<decltype(source)>, WalkedTreesSource>) {
                const QString persons = QString::fromUtf8(source.personTable);
                // The check ignores letter case, so a person table the query already names in
                // another case is not listed twice.
                if (!tables.contains(persons, Qt::CaseInsensitive)) tables << persons;
            }
        },
        command.source);
    return tables;
}

} // namespace kinloom::exports
