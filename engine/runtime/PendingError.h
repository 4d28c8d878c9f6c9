#pragma once

#include <exception>

namespace mb {

// An error that cannot travel up the stack: one an event handler raised while
// Qt's event loop called it. It is kept as the run's pending error: the
// innermost modal loop ends, no further handler runs, and the dispatcher
// whose call let the event run raises it on return, else the interpreter
// before its next statement. The first error is kept; later ones are dropped.
void keepPendingScriptError(std::exception_ptr error);
bool scriptErrorPending() noexcept;
// Raises the pending error, if there is one, and forgets it.
void raisePendingScriptError();
void clearPendingScriptError() noexcept;

} // namespace mb
