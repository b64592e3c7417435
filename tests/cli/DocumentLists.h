#pragma once

#include "export/Catalog.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kinloom::testing {

// One list of services or exports that a document holds by hand, as it holds it and as the
// catalogue says it must be.
struct DocumentList {
    QString where;        // "README.md, the table of files"
    QStringList listed;   // as the document has it; empty when the place is not found
    QStringList expected; // as the catalogue makes it
};

// Every list of the services and exports written by hand for users, read from the source tree
// under `sourceDir`: the README (the services in the introduction and the quick start, the table
// of files), the manual pages (the desktop program's services and kinds of export, the tool's
// names, the sample maker's count of services), the package's description and the sample
// maker's help.
std::vector<DocumentList> documentLists(const exports::Catalog& catalog, const QString& sourceDir);

} // namespace kinloom::testing
