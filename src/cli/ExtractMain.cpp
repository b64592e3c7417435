#include "cli/ExtractRun.h"
#include "db/PageCacheMemory.h"

#include <QCoreApplication>
#include <vector>

namespace kinloom::cli {

int extractMain(int argc, char** argv, const exports::Catalog& catalog) {
    reservePageCacheMemory(); // before anything opens a database
    std::vector<QByteArray> given;
#ifndef Q_OS_WIN
    // Windows hands over UTF-16 arguments, which Qt reads as they are; elsewhere they are bytes.
    for (int i = 1; i < argc; ++i)
        given.emplace_back(argv[i]);
#endif
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runExtract(arguments, given, catalog);
}

} // namespace kinloom::cli
