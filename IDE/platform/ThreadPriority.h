#pragma once

namespace mb {

// Background work (a page's keyword scanner) runs at a lower priority than
// the GUI thread, so that on a busy machine typing keeps the processor. False
// when the system refused; the thread then goes on at its normal priority.
bool lowerCurrentThreadPriority();

} // namespace mb
