/*
 * Runs a query on a connection that may be absent and sorts the outcome into rows, an empty result
 * or a failure. Database errors are reported through the interface.
 */
#include "core/Query.h"

#include "core/UserInterface.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"

namespace kinloom {

QueryAnswer runQuery(Connection* database, const QString& sql, UserInterface& ui,
                     const std::function<bool()>& quiet) {
    // No connection counts as failed, which callers can tell apart from an empty table.
    if (!database) return {std::nullopt, true};
    try {
        RowSet rows(database->prepare(sql));
        // No rows: an empty answer that is not a failure.
        if (rows.afterLastRow()) return {};
        return {std::optional<RowSet>(std::move(rows)), false};
    } catch (const DatabaseError& error) {
        // An empty quiet callback never silences the error; only one that answers true does.
        if (!quiet || !quiet()) showQueryError(ui, error);
        return {std::nullopt, true};
    }
}

void showQueryError(UserInterface& ui, const std::exception& error) {
    showDatabaseError(ui, QStringLiteral("App.GetData"), QString::fromUtf8(error.what()));
}

} // namespace kinloom
