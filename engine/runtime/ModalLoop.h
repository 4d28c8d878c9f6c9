#pragma once

#include <QString>

#include <functional>

class QEventLoop;

namespace mb {

// How a script's modal windows, dialogs, message boxes and pop-up menus are
// answered. The host chooses: in a window each runs a nested event loop until
// it closes; in console mode (and in tests that ask) each is answered Cancel
// at once, and the host's hook is told which one (its caption, title or
// function name).
enum class ModalPolicy { Show, Cancel };
void setModalPolicy(ModalPolicy policy);
ModalPolicy modalPolicy();
void setModalCancelledHook(std::function<void(const QString& what)> hook);

// A nested event loop for one modal window. It ends when the window calls
// finish(), or with Cancelled when an event handler's error becomes pending
// (the innermost loop only) or an abort is requested (every loop; the Abort
// button, Ctrl+C and SIGTERM).
class ModalLoop {
public:
    enum class Result { Finished, Cancelled };

    // Whether a modal window may be shown now. False when the policy answers
    // Cancel (the hook has been told), when the run is being aborted, or
    // when an event handler's error is pending: the caller then gives its
    // Cancel answer.
    static bool mayShow(const QString& what);

    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    Result exec();
    void finish();

    // An abort request: every running loop ends with Cancelled, and later
    // modal requests are answered Cancel until the run ends.
    static void abortAll();
    // The run's end: modal requests are answered again.
    static void resetAbort();
    // An event handler's error became pending.
    static void endInnermost();
    // Loops running at the moment.
    static int depth();

private:
    void cancel();

    QEventLoop* loop_ = nullptr;
    ModalLoop* outer_ = nullptr;
    bool finished_ = false;
    bool cancelled_ = false;
};

} // namespace mb
