#include <QCoreApplication>
#include <gtest/gtest.h>

// GoogleTest entry for suites that need a Qt core application (event loop, QProcess, timers).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
