#pragma once

#include <QString>
#include <QStringList>

namespace kinloom::testing {

// What a program run by a test said and how it ended.
struct ToolResult {
    int exitCode; // -1 when the program crashed or did not finish in time
    QString out;
    QString err;
};

// Runs a program as a script would, waiting up to a minute for it to finish.
ToolResult runTool(const QString& program, const QStringList& arguments);

} // namespace kinloom::testing
