#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace mbtest {

// Opening a named pipe for reading waits for a writer, and would hang a test
// for good: after a grace period this writer comes (and goes at once), so
// that such a reader sees an empty pipe and the test fails instead of
// hanging. It leaves once it has served a reader or when it goes out of scope.
class PipeWriterLater {
public:
    explicit PipeWriterLater(const QByteArray& path)
        : thread_([this, path] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!done_ && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              while (!done_) {
                  // Succeeds only while a reader has the pipe open.
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~PipeWriterLater() {
        done_ = true;
        thread_.join();
    }
    PipeWriterLater(const PipeWriterLater&) = delete;
    PipeWriterLater& operator=(const PipeWriterLater&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace mbtest
