/*
 * Entry point of the command-line tool: the whole run is extractMain's, and its result becomes the
 * exit status.
 */
#include "cli/ExtractRun.h"

int main(int argc, char** argv) {
    return kinloom::cli::extractMain(argc, argv);
}
