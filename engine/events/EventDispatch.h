#pragma once

namespace mb {

class TfsEventSlot;
struct TfsEventArgs;

// Runs the bridge in a slot for an event that the toolkit raised. Nothing
// crosses back into the toolkit: the handler's error is caught here and kept
// as the run's pending error. No handler runs while an error is pending, nor
// when the run of the script that owns the handler is over or being stopped.
// The sender is busy meanwhile, so freeing it in its own handler waits until
// the handler has returned. True when the handler was called.
bool fireEvent(TfsEventSlot& slot, TfsEventArgs& args);

} // namespace mb
