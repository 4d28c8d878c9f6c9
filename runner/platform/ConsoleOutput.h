#pragma once

#include <QByteArray>

#include <atomic>

namespace mb::platform {

// Standard output or error as the console front writes to it. A reader that
// is slow (a pipe to ssh) or has stopped reading (less, a terminal after
// Ctrl+S) must not hold the run once it is aborted, so the stream is written
// without waiting in the system: through a description of its own that does
// not wait (a pipe, a terminal), or with calls that do not (a socket, as
// systemd gives a service); a regular file is written as usual.
class ConsoleOutput {
public:
    // abort: the run's flag; nullptr for a stream that always waits.
    ConsoleOutput(int fd, const std::atomic<bool>* abort);
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // Writes the bytes after those still waiting. It waits for the reader as
    // long as it takes, but not once the run is aborted: what the stream
    // cannot take then waits in memory for the next write or drain(). A
    // reader that is gone (a closed pipe) takes nothing, and nothing waits.
    void write(const QByteArray& bytes);
    // Waits until what waits has gone out: as long as it takes while the run
    // is not aborted; once it is, for as long as the reader takes something
    // within patienceMs.
    void drain(int patienceMs);
    // Bytes that wait for the reader.
    qsizetype waiting() const { return pending_.size() - sent_; }

private:
    enum class Kind { Plain, OwnDescription, Socket, Polled };
    // Writes what waits; false when the reader took nothing within waitMs (-1: while not aborted).
    bool flush(int waitMs);
    // One write that does not wait: the bytes taken, 0 when none could be, -1 when the reader is gone.
    qint64 writeSome(const char* data, qint64 size);

    int fd_;
    int own_ = -1; // the description of our own, when there is one
    Kind kind_ = Kind::Plain;
    const std::atomic<bool>* abort_;
    QByteArray pending_;
    qsizetype sent_ = 0; // of pending_
};

} // namespace mb::platform
