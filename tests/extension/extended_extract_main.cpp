// kinloom-extract made with the extended catalogue, for the extension tests.
#include "ExtendedCatalog.h"
#include "cli/ExtractRun.h"

int main(int argc, char** argv) {
    return kinloom::cli::extractMain(argc, argv, kinloom::testing::extendedCatalog());
}
