#pragma once

#include <functional>

namespace mb {

// The end of a script's run. The host calls finishScriptRun right after
// Execute (also when Execute raised): timers and animations stop, event
// bridges are disconnected, the framework objects the script made and did
// not free are freed, an error no statement was left to raise is dropped,
// and modal requests are answered again. No handler runs after its run.
//
// The modules that need a step register it once, on first use.
enum class RunEndStep { StopTimers, DisconnectEvents, FreeObjects, Tidy };
void addRunEndStep(RunEndStep step, std::function<void()> action);
void finishScriptRun();

} // namespace mb
