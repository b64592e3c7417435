#include "cli/ExtractRun.h"
#include "db/PageCacheMemory.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    kinloom::reservePageCacheMemory(); // before anything opens a database
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return kinloom::cli::runExtract(arguments);
}
