#pragma once

namespace mb::platform {

// SIGINT, SIGTERM and SIGHUP call `onSignal` (from the signal handler: it may
// only store to lock-free atomics) instead of ending the process, so a run can
// stop the way the Abort button stops it, and make abortSignalFd() readable,
// so that an event loop learns of it. A second one of them ends the process at
// once, as it would without a handler: the way out of a run that does not
// stop. A signal that the process was started with ignored (nohup, a
// background job of a shell) gets no handler and stays ignored. False when a
// handler could not be installed.
using AbortHandler = void (*)();
bool installAbortSignals(AbortHandler onSignal);
// Puts the default actions back where a handler was installed; an ignored
// signal stays ignored.
void removeAbortSignals();
// A descriptor that becomes readable when one of the signals came; -1 when
// there is none (before installAbortSignals, or when no pipe could be made).
int abortSignalFd();

// A write to a closed pipe (the reader of standard output went away) fails
// with an error instead of ending the process.
bool ignoreBrokenPipe();

} // namespace mb::platform
