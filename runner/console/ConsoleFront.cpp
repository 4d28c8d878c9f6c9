#include "runner/console/ConsoleFront.h"

#include "runner/common/ControlEscapes.h"

#include <QCoreApplication>

namespace mb {

namespace {

void writeLine(std::FILE* out, const QString& text) {
    const QByteArray bytes = escapeControls(text).toUtf8() + '\n';
    // A reader that went away (a closed pipe) must not stop the run.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

void escapedMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    writeLine(stderr, qFormatLogMessage(type, context, message));
}

} // namespace

void ConsoleFront::logLine(int, const QString& text) {
    writeLine(out_, text);
}

void ConsoleFront::processEvents() {
    // Offscreen forms and timers that a script made still get their events.
    QCoreApplication::processEvents();
}

void ConsoleFront::installMessageHandler() {
    qInstallMessageHandler(&escapedMessage);
}

void ConsoleFront::removeMessageHandler() {
    qInstallMessageHandler(nullptr);
}

} // namespace mb
