#pragma once

namespace mb::platform {

// SIGINT and SIGTERM call `onSignal` (from the signal handler: it may only
// store to lock-free atomics) instead of ending the process, so a console run
// can stop the way the Abort button stops it. False when a handler could not
// be installed.
using AbortHandler = void (*)();
bool installAbortSignals(AbortHandler onSignal);
// Puts the default actions back.
void removeAbortSignals();

// A write to a closed pipe (the reader of standard output went away) fails
// with an error instead of ending the process.
bool ignoreBrokenPipe();

} // namespace mb::platform
