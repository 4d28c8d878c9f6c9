#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace mb {

// The controlling terminal (or another terminal device) opened for one question.
class TerminalDevice {
public:
    explicit TerminalDevice(const QString& path);
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Waits while the terminal takes nothing (Ctrl+S), but not once *abort is set.
    void write(const QByteArray& bytes, const std::atomic<bool>* abort = nullptr);
    // One line without its end; empty at end of input, on an error, or once
    // cancelled() turns true while waiting.
    QByteArray readLine(const std::function<bool()>& cancelled);

private:
    int fd_ = -1;
};

} // namespace mb
