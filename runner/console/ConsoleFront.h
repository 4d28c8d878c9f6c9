#pragma once

#include "runner/core/TMF.h"

#include <cstdio>

namespace mb {

// The console front: every accepted log line goes to the stream as it is
// logged, as UTF-8 text and a line feed, flushed at once so a pipe or a
// scheduler's log sees it while the script runs. Progress, captions and the
// status panel have no console form.
class ConsoleFront : public LogSink {
public:
    explicit ConsoleFront(std::FILE* out = stdout) : out_(out) {}

    void logLine(int level, const QString& text) override;
    void progress(int) override {}
    void processEvents() override;

private:
    std::FILE* out_;
};

} // namespace mb
