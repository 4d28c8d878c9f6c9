/*
 * Drives OnTimer from a QTimer. enabled_ and interval_ are the only settings, and restart applies
 * them after every change. With the defaults, a new timer fires once a second from the start.
 */
#include "engine/gui/extended/TTimer.h"

#include "engine/events/TfsEventArgs.h"

#include <QTimer>

namespace mb {

TTimer::TTimer() : FmxQtObject(new QTimer) {
    QObject::connect(timer(), &QTimer::timeout, timer(), [this] { timeout(); });
    restart();
}

QTimer* TTimer::timer() const {
    return qobject_cast<QTimer*>(nativeObject());
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    restart();
}

void TTimer::SetInterval(int interval) {
    interval_ = interval;
    restart();
}

void TTimer::restart() {
    QTimer* t = timer();
    if (t == nullptr)
        return;
    // Stopping first makes every change start the count from zero. An interval of 0 or less leaves
    // the timer stopped.
    t->stop();
    if (enabled_ && interval_ > 0)
        t->start(interval_);
}

void TTimer::timeout() {
    // Freeing the timer in its handler waits until the handler is done.
    TfsEventArgs a;
    fire(QStringLiteral("OnTimer"), a);
}

} // namespace mb
