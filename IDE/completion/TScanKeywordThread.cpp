/*
 * Runs a page's keyword scan on a thread of its own, fed with copies of the text taken on the GUI
 * thread. SetModified bumps the generation and queues at most one handOver per event-loop turn;
 * handOver puts a generation-tagged copy into pending_ under the mutex and wakes run. run scans
 * the copy and posts a finished round through the queued roundFinished signal to take, which
 * passes on only a round that is still the newest.
 */
#include "IDE/completion/TScanKeywordThread.h"

#include "IDE/platform/ThreadPriority.h"

#include <QMetaObject>

namespace mb {

TScanKeywordThread::TScanKeywordThread(ScanLanguage language, ScanKeywords keywords,
                                       std::shared_ptr<const TypeNames> types,
                                       std::function<QByteArray()> snapshot, QObject* parent)
    : QObject(parent), language_(language), keywords_(std::move(keywords)), types_(std::move(types)),
      snapshot_(std::move(snapshot)) {
    // Registered so that KeywordPairs can travel through the queued roundFinished connection.
    qRegisterMetaType<mb::KeywordPairs>("mb::KeywordPairs");
    connect(this, &TScanKeywordThread::roundFinished, this, &TScanKeywordThread::take, Qt::QueuedConnection);
    // With nothing to scan no thread is started and finished_ is set, so SetModified never queues
    // a hand-over.
    if (language_ == ScanLanguage::None || !types_) {
        finished_ = true;
        return;
    }
    worker_ = std::thread([this] { run(); });
}

TScanKeywordThread::~TScanKeywordThread() {
    // Shutdown comes first so that a worker waiting on wake_ wakes and leaves its loop; otherwise
    // the join would never return.
    Shutdown();
    if (worker_.joinable())
        worker_.join();
}

void TScanKeywordThread::SetModified() {
    generation_.fetch_add(1);
    if (finished_ || handOverQueued_)
        return;
    // Any number of changes in one turn of the event loop make one copy.
    handOverQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { handOver(); }, Qt::QueuedConnection);
}

void TScanKeywordThread::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
}

bool TScanKeywordThread::isRunning() const {
    return !finished_;
}

void TScanKeywordThread::handOver() {
    handOverQueued_ = false;
    if (finished_ || stopping_)
        return;
    Copy copy{generation_.load(), snapshot_()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy the worker has not taken yet is replaced, so the worker only ever sees the newest
        // text.
        pending_ = std::move(copy);
    }
    wake_.notify_one();
}

void TScanKeywordThread::run() {
    lowerCurrentThreadPriority();
    for (;;) {
        Copy copy;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Sleeps until a copy is pending or a stop is asked; a stop wins even when a copy is
            // pending.
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_)
                break;
            copy = std::move(*pending_);
            pending_.reset();
        }
        const auto started = std::chrono::steady_clock::now();
        KeywordPairs pairs;
        const quint64 mine = copy.generation;
        const QString text = QString::fromUtf8(copy.text);
        // The bytes are released once decoded, so only one form of the text is held during the
        // scan.
        copy.text.clear();
        // The scan is given up as soon as a stop is asked or a newer generation exists; an
        // incomplete round sends nothing, and the loop waits for the next copy.
        const bool complete = scanKeywordPairs(text, language_, keywords_, *types_, pairs, [this, mine] {
            return stopping_.load(std::memory_order_relaxed) ||
                   generation_.load(std::memory_order_relaxed) != mine;
        });
        if (!complete)
            continue;
        scanNanos_ =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                .count();
        emit roundFinished(mine, pairs);
    }
    // Set only after the loop has ended, so isRunning turns false only once the worker has stopped
    // scanning.
    finished_ = true;
}

void TScanKeywordThread::take(quint64 generation, const KeywordPairs& pairs) {
    // A round of an older text never wins over the newer one still to come.
    if (generation != generation_.load())
        return;
    applied_ = generation;
    emit scanned(pairs);
}

} // namespace mb
