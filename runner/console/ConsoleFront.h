#pragma once

#include "runner/core/TMF.h"

#include <cstdio>

namespace mb {

// The console front: every accepted log line goes to the stream as it is
// logged, as UTF-8 text and a line feed, flushed at once so a pipe or a
// scheduler's log sees it while the script runs. Control characters in a
// line (names and messages from a server may hold them) are written escaped,
// so one log line stays one line and cannot steer the terminal. Progress,
// captions and the status panel have no console form.
class ConsoleFront : public LogSink {
public:
    explicit ConsoleFront(std::FILE* out = stdout) : out_(out) {}

    void logLine(int level, const QString& text) override;
    void progress(int) override {}
    void processEvents() override;

    // The toolkit's own warnings reach standard error escaped the same way
    // (they may quote file names).
    static void installMessageHandler();
    static void removeMessageHandler();

private:
    std::FILE* out_;
};

} // namespace mb
