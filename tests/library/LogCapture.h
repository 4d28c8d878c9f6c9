#pragma once

#include "runner/core/TMF.h"

#include <QString>

#include <utility>
#include <vector>

// Collects the run's log lines while it exists, and leaves the run state as
// it found it.
class LogCapture : public mb::LogSink {
public:
    LogCapture();
    ~LogCapture() override;

    void logLine(int level, const QString& text) override { lines.emplace_back(level, text); }
    void progress(int) override {}

    std::vector<std::pair<int, QString>> lines;

private:
    mb::LogSink* previous_;
};
