/*
 * Writes each log line, and once installed each toolkit message, as escaped UTF-8 text ending in a
 * line feed to a console output. Messages go through one process-wide standard-error output that
 * the static install and remove calls create and drop. drain waits on both outputs.
 */
#include "runner/console/ConsoleFront.h"

#include "runner/common/ControlEscapes.h"
#include "runner/platform/ConsoleOutput.h"

#include <QCoreApplication>

#include <unistd.h>

namespace mb {

namespace {

// Null before installMessageHandler and after removeMessageHandler; escapedMessage drops messages
// while it is null.
std::unique_ptr<platform::ConsoleOutput> g_errors;

QByteArray lineBytes(const QString& text) {
    return escapeControls(text).toUtf8() + '\n';
}

void escapedMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_errors)
        g_errors->write(lineBytes(qFormatLogMessage(type, context, message)));
}

} // namespace

ConsoleFront::ConsoleFront(std::FILE* out, const std::atomic<bool>* abort) {
    // Whatever the stream still buffers goes first.
    std::fflush(out);
    // The output writes to the descriptor and bypasses the stream's buffer, so the flush above
    // keeps earlier text first.
    out_ = std::make_unique<platform::ConsoleOutput>(fileno(out), abort);
}

ConsoleFront::~ConsoleFront() = default;

void ConsoleFront::logLine(int, const QString& text) {
    out_->write(lineBytes(text));
}

void ConsoleFront::drain(int patienceMs) {
    out_->drain(patienceMs);
    if (g_errors)
        g_errors->drain(patienceMs);
}

void ConsoleFront::processEvents() {
    // Offscreen forms and timers that a script made still get their events.
    QCoreApplication::processEvents();
}

void ConsoleFront::installMessageHandler(const std::atomic<bool>* abort) {
    std::fflush(stderr);
    g_errors = std::make_unique<platform::ConsoleOutput>(STDERR_FILENO, abort);
    qInstallMessageHandler(&escapedMessage);
}

void ConsoleFront::removeMessageHandler() {
    // The default handler is restored before the output is freed.
    qInstallMessageHandler(nullptr);
    g_errors.reset();
}

} // namespace mb
