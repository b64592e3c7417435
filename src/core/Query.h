#pragma once

#include "db/RowSet.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace kinloom {

class Connection;
class UserInterface;

// What a query came to.
struct QueryAnswer {
    std::optional<RowSet> rows; // positioned on the first row; nothing when failed or empty
    bool failed = false;        // the query could not run, or no database was connected
};

// The one way the program runs a query (every export, on the connection it is lent). Without a
// connection there is no answer at all, which is not the same as an empty table. A database error
// is shown through ui as the query operation's error (App.GetData's), unless quiet answers true (a
// query cut short because the run is being stopped is no fault to report).
QueryAnswer runQuery(Connection* database, const QString& sql, UserInterface& ui,
                     const std::function<bool()>& quiet = {});

// Shows an error met while a query's rows are read the way a failed query is shown.
void showQueryError(UserInterface& ui, const std::exception& error);

} // namespace kinloom
