/*
 * Keeps the process-wide modal state: the Show or Cancel policy, an abort flag, and a stack of
 * running loops linked through outer_ from gInnermost outward. mayShow is asked before a window
 * opens. exec then runs a QEventLoop until finish, cancel, abortAll or endInnermost quits it.
 * Because signal handlers only set a flag, a 100 ms timer inside every running loop polls it and
 * turns a request into abortAll. The abort flag holds until resetAbort, so every window asked for
 * in between is refused.
 */
#include "engine/runtime/ModalLoop.h"

#include "engine/runtime/Interrupt.h"
#include "engine/runtime/PendingError.h"

#include <QEventLoop>
#include <QTimer>

namespace mb {

namespace {

ModalPolicy gPolicy = ModalPolicy::Show;
bool gAborting = false;
ModalLoop* gInnermost = nullptr;

// A function-local static, so the hook exists before any caller sets or reads it.
std::function<void(const QString&)>& cancelledHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void setModalPolicy(ModalPolicy policy) {
    gPolicy = policy;
}

ModalPolicy modalPolicy() {
    return gPolicy;
}

void setModalCancelledHook(std::function<void(const QString&)> hook) {
    cancelledHook() = std::move(hook);
}

bool ModalLoop::mayShow(const QString& what) {
    // An abort or a pending error refuses without telling the hook; only the Cancel policy reports
    // what was refused.
    if (gAborting || scriptErrorPending())
        return false;
    if (gPolicy == ModalPolicy::Cancel) {
        if (cancelledHook())
            cancelledHook()(what);
        return false;
    }
    return true;
}

// Each new loop becomes the innermost one and remembers the loop it covers.
ModalLoop::ModalLoop() : outer_(gInnermost) {
    gInnermost = this;
}

ModalLoop::~ModalLoop() {
    // Loops end innermost first; a loop left by an exception unlinks itself all the same.
    for (ModalLoop** p = &gInnermost; *p != nullptr; p = &(*p)->outer_) {
        if (*p == this) {
            *p = outer_;
            break;
        }
    }
}

ModalLoop::Result ModalLoop::exec() {
    // A loop already finished, cancelled or aborted before exec returns at once without entering
    // Qt's loop.
    if (!finished_ && !cancelled_ && !gAborting && !scriptErrorPending()) {
        QEventLoop loop;
        loop_ = &loop;
        // Ctrl+C and SIGTERM only set a flag: look at it now and then.
        QTimer interrupt;
        QObject::connect(&interrupt, &QTimer::timeout, [] {
            if (scriptInterruptRequested())
                abortAll();
        });
        interrupt.start(100);
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    // Finished only when finish came and neither cancel nor an abort did; a loop finished and then
    // aborted still answers Cancelled.
    return finished_ && !cancelled_ && !gAborting ? Result::Finished : Result::Cancelled;
}

void ModalLoop::finish() {
    finished_ = true;
    if (loop_ != nullptr)
        loop_->quit();
}

void ModalLoop::cancel() {
    cancelled_ = true;
    if (loop_ != nullptr)
        loop_->quit();
}

void ModalLoop::abortAll() {
    gAborting = true;
    // Each loop on the chain is cancelled, from innermost to outermost.
    for (ModalLoop* l = gInnermost; l != nullptr; l = l->outer_)
        l->cancel();
}

void ModalLoop::resetAbort() {
    gAborting = false;
}

void ModalLoop::endInnermost() {
    if (gInnermost != nullptr)
        gInnermost->cancel();
}

int ModalLoop::depth() {
    int n = 0;
    for (ModalLoop* l = gInnermost; l != nullptr; l = l->outer_)
        ++n;
    return n;
}

} // namespace mb
