#pragma once

#include "db/Connection.h"
#include "db/Schema.h"

#include <QStringList>
#include <span>

namespace kinloom::exports {

struct ExportCommand;

// An empty database in memory with the tables of the schema steps: what the exports' queries are
// prepared on to learn which tables they read, whatever the user's database lacks.
Connection schemaModel(std::span<const schema::Step> steps);

// The tables an export reads, as the schema names them: those of its query (prepared on the
// model, never run) and, for a tree export that walks ancestors, its person table.
QStringList tablesRead(const ExportCommand& command, Connection& model);

} // namespace kinloom::exports
