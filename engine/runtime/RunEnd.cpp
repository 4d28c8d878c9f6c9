/*
 * Holds the teardown actions in a std::map keyed by RunEndStep, and it runs them in that map's key
 * order.
 */
#include "engine/runtime/RunEnd.h"

#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/PendingError.h"

#include <map>
#include <vector>

namespace mb {

namespace {

std::map<RunEndStep, std::vector<std::function<void()>>>& steps() {
    static std::map<RunEndStep, std::vector<std::function<void()>>> s;
    return s;
}

} // namespace

void addRunEndStep(RunEndStep step, std::function<void()> action) {
    steps()[step].push_back(std::move(action));
}

void finishScriptRun() {
    // Open modal loops end first and new ones are refused while the steps run; the pending error
    // and the abort are dropped only after.
    ModalLoop::abortAll();
    for (auto& [step, actions] : steps())
        for (std::size_t i = 0; i < actions.size(); ++i)
            actions[i]();
    clearPendingScriptError();
    ModalLoop::resetAbort();
}

} // namespace mb
