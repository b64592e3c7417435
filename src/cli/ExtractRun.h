#pragma once

#include "export/Catalog.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace kinloom::cli {

// The whole command-line run: parse, check, open, run, close (ExtractSteps.h). givenBytes are
// the arguments as the system gave them, where it gives bytes: an argument that Qt could not
// read as it is (bytes that are not UTF-8) is refused. The catalogue gives the exports and the
// schema step.
int runExtract(const QStringList& arguments, const std::vector<QByteArray>& givenBytes = {},
               const exports::Catalog& catalog = exports::catalog());

// The program's main: the page-cache memory, the Qt application object and the arguments as the
// system gives them, then runExtract.
int extractMain(int argc, char** argv, const exports::Catalog& catalog = exports::catalog());

} // namespace kinloom::cli
