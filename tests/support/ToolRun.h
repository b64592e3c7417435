#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace kinloom::testing {

// What a program run by a test said and how it ended.
struct ToolResult {
    int exitCode; // -1 when the program crashed or did not finish in time
    QString out;
    QString err;
};

// Runs a program as a script would, waiting up to a minute for it to finish.
// prepare, when given, sets the process up before it starts (its environment, limits for the
// child).
ToolResult runTool(const QString& program, const QStringList& arguments,
                   const std::function<void(QProcess&)>& prepare = {});

} // namespace kinloom::testing
