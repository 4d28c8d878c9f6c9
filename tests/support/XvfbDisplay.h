#pragma once

#include "support/TestSupport.h"

#include <QSize>
#include <QString>

namespace mbtest {

// A virtual X display of its own for tests that look at windows as a person
// sees them: Xvfb on a display number it picks itself, stopped by its PID.
class XvfbDisplay {
public:
    // Starts Xvfb with one screen of the size at 24-bit depth and waits until
    // it takes connections; false (with the reason in error()) when it cannot.
    bool start(const QSize& screen);
    // Ends the server (by its PID), as a logout or a dropped connection ends a display.
    void stop() { server_.stop(); }
    // ":N" once started.
    QString name() const { return name_; }
    QString error() const { return error_; }

private:
    ServerProcess server_;
    QString name_;
    QString error_;
};

} // namespace mbtest
