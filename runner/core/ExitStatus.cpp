/*
 * Turns the run's outcome and any code the script set into the process exit status.
 */
#include "runner/core/ExitStatus.h"

namespace mb {

int exitStatus(RunOutcome outcome, std::optional<int> scriptCode) {
    if (scriptCode)
        return *scriptCode >= 0 && *scriptCode <= 255 ? *scriptCode : kExitOutOfRange;
    switch (outcome) {
    case RunOutcome::Succeeded:
        return kExitSucceeded;
    case RunOutcome::Failed:
        return kExitFailed;
    // NotRun shares the aborted code.
    case RunOutcome::NotRun:
    case RunOutcome::Aborted:
        break;
    }
    return kExitAborted;
}

} // namespace mb
