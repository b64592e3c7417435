#pragma once

#include <QStringList>

namespace kinloom::cli {

enum ExitStatus { Success = 0, Failure = 1, UsageFailure = 2 };

// The whole command-line run: parse, open the database, run the exports, close.
int runExtract(const QStringList& arguments);

} // namespace kinloom::cli
