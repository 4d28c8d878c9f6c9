#include "runner/console/ConsoleFront.h"

#include <QCoreApplication>

namespace mb {

void ConsoleFront::logLine(int, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    // A reader that went away (a closed pipe) must not stop the run.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
    std::fflush(out_);
}

void ConsoleFront::processEvents() {
    // Offscreen forms and timers that a script made still get their events.
    QCoreApplication::processEvents();
}

} // namespace mb
