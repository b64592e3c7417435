#pragma once

#include "export/ExportCatalog.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kinloom::cli {

struct Invocation {
    bool help = false;
    QString database;
    QString outputFolder;
    std::vector<const exports::ExportCommand*> exports; // in the order they run
};

// Reads the arguments (program name excluded). Throws UsageError for anything it cannot take.
Invocation parseArguments(const QStringList& arguments);

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString helpText();

} // namespace kinloom::cli
