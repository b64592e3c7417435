#include "TempHome.h"
#include "db/PageCacheMemory.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    kinloom::testing::isolateTestProcess();
    // SQLite's memory as the programs choose it at start-up, before any test starts SQLite.
    kinloom::reservePageCacheMemory();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
