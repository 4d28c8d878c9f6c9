#pragma once

#include "engine/gui/framework/FmxQtObject.h"

class QTimer;

namespace mb {

// A timer: while Enabled and with an Interval above 0 it runs OnTimer every
// Interval milliseconds. It fires from the event loop only, so a script sees
// it while events are processed (ShowModal, Application.ProcessMessages),
// never in the middle of its own statements. Setting either property starts
// the count again.
class TTimer : public FmxQtObject {
public:
    TTimer();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int interval);

private:
    QTimer* timer() const;
    void restart();
    void timeout();

    bool enabled_ = true;
    int interval_ = 1000;
};

} // namespace mb
