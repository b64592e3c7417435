/*
 * Runs the upkeep statements in order on an open, writable connection; the first failure stops the
 * loop and its engine message is answered.
 */
#include "db/CloseUpkeep.h"

#include "db/Connection.h"
#include "db/DatabaseError.h"

namespace kinloom {

std::optional<std::string> runCloseUpkeep(Connection& db) {
    if (!db.isOpen() || db.isReadOnly()) return std::nullopt;
    try {
        for (const std::string_view statement : CloseUpkeepStatements)
            db.execute(statement);
    } catch (const DatabaseError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

} // namespace kinloom
