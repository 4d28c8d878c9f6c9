#include "support/XvfbDisplay.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// GoogleTest entry for suites that look at windows on a real X display: each
// run starts an Xvfb of its own (1600x1000) and stops it by its PID at the end.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    mbtest::XvfbDisplay display;
    if (!display.start(QSize(1600, 1000))) {
        std::fprintf(stderr, "%s\n", qPrintable(display.error()));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No desktop bus either: the tests talk to nothing they did not start
    // (a path under /dev/null can never be a bus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
