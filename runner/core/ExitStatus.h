#pragma once

#include <optional>

namespace mb {

// How the single run ended, as far as the program's exit status goes.
enum class RunOutcome {
    NotRun,    // the window closed before the run began
    Succeeded, // the script ran (or was built) to its end
    Failed,  // no script, a script that could not be read or compiled, an uncaught error, a file not written
    Aborted, // the Abort button, Ctrl+C, SIGTERM or SIGHUP stopped it
};

// The codes a run ends with when the script set none of its own.
constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitAborted = 2;
// A code the script set outside what the system passes on (0 to 255).
constexpr int kExitOutOfRange = 255;

// The status MallowbrineEx ends with: the last code the script set, whatever
// happened afterwards, and otherwise the outcome's code. The system keeps 8
// bits of it, so a code outside 0 to 255 would end as another one (256 as
// success): it ends as 255.
int exitStatus(RunOutcome outcome, std::optional<int> scriptCode);

} // namespace mb
