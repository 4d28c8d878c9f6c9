#pragma once

#include "runner/core/TMF.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace mb {

namespace platform {
class ConsoleOutput;
}

// The console front: every accepted log line goes to the stream as it is
// logged, as UTF-8 text and a line feed, written at once so a pipe or a
// scheduler's log sees it while the script runs. Control characters in a
// line (names and messages from a server may hold them) are written escaped,
// so one log line stays one line and cannot steer the terminal. Progress,
// captions and the status panel have no console form.
//
// A reader that is slow keeps every line; one that stops reading (less, a
// stalled pipe) does not hold the run once it is aborted
// (platform/ConsoleOutput.h).
class ConsoleFront : public LogSink {
public:
    // abort: the run's flag, after which a line waits for no reader.
    explicit ConsoleFront(std::FILE* out = stdout, const std::atomic<bool>* abort = nullptr);
    ~ConsoleFront() override;

    void logLine(int level, const QString& text) override;
    void progress(int) override {}
    void processEvents() override;

    // The end of the program: waits until the lines have gone out, after an
    // abort only while the reader takes some within patienceMs.
    void drain(int patienceMs);

    // The toolkit's own warnings reach standard error escaped the same way
    // (they may quote file names), and wait as the lines do.
    static void installMessageHandler(const std::atomic<bool>* abort = nullptr);
    static void removeMessageHandler();

private:
    std::unique_ptr<platform::ConsoleOutput> out_;
};

} // namespace mb
