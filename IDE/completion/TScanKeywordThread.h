#pragma once

#include "IDE/core/KeywordScanner.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace mb {

// A page's keyword scanner: a worker thread that reads the page's text after
// every change and finds the variables whose type it can tell (see
// scanKeywordPairs), for the member pop-up.
//
// The worker never touches the editor control: each change bumps a
// generation, and once per turn of the event loop the page's text is copied
// on the GUI thread (as the control's UTF-8 bytes, a plain copy; the worker
// decodes it) and handed over. The worker scans that copy, gives the
// round up as soon as the generation moves on (checked between tokens), and
// sends a finished round back by a queued signal with its generation; only a
// round of the newest generation is taken. Nothing ever waits for the GUI
// thread, so the destructor can stop the worker and join it at any moment.
class TScanKeywordThread final : public QObject {
    Q_OBJECT
public:
    // snapshot gives the page's whole text as UTF-8 (called on the GUI thread only).
    // Without a language the scanner has nothing to do and ends at once.
    TScanKeywordThread(ScanLanguage language, ScanKeywords keywords, std::shared_ptr<const TypeNames> types,
                       std::function<QByteArray()> snapshot, QObject* parent = nullptr);
    ~TScanKeywordThread() override;

    // The text changed: a new generation; its copy follows this event-loop turn.
    void SetModified();
    // Asks the worker to end; the destructor waits for it.
    void Shutdown();

    // Whether the worker thread is still there to scan.
    bool isRunning() const;
    quint64 generation() const { return generation_.load(); }
    // The generation of the last round taken; equal to generation() once the
    // newest text has been scanned and delivered.
    quint64 appliedGeneration() const { return applied_; }
    // How long the worker took for its last finished round.
    std::chrono::nanoseconds lastScanTime() const { return std::chrono::nanoseconds(scanNanos_.load()); }

signals:
    // The pairs of the newest text (on the GUI thread).
    void scanned(const mb::KeywordPairs& pairs);
    // From the worker: a finished round and its generation (queued to the GUI thread).
    void roundFinished(quint64 generation, const mb::KeywordPairs& pairs);

private:
    void handOver();
    void run();
    void take(quint64 generation, const KeywordPairs& pairs);

    const ScanLanguage language_;
    const ScanKeywords keywords_;
    const std::shared_ptr<const TypeNames> types_;
    const std::function<QByteArray()> snapshot_;

    std::atomic<quint64> generation_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<long long> scanNanos_{0};
    bool handOverQueued_ = false;
    quint64 applied_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Copy {
        quint64 generation;
        QByteArray text;
    };
    std::optional<Copy> pending_; // guarded by mutex_
    std::thread worker_;
};

} // namespace mb
