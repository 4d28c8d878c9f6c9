#include "runner/core/ExitStatus.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ExitStatus, TheScriptsLastCodeElseTheOutcome) {
    using mb::RunOutcome;
    struct Case {
        RunOutcome outcome;
        std::optional<int> scriptCode;
        int status;
    } cases[] = {
        {RunOutcome::Succeeded, std::nullopt, 0},
        {RunOutcome::Failed, std::nullopt, 1},
        {RunOutcome::Aborted, std::nullopt, 2},
        // The window closed before the run began.
        {RunOutcome::NotRun, std::nullopt, 2},
        // The script's code wins, whatever happened afterwards.
        {RunOutcome::Failed, 3, 3},
        {RunOutcome::Aborted, 0, 0},
        {RunOutcome::Succeeded, 255, 255},
        // The system keeps 8 bits: 256 would end as success, 1000 as 232.
        {RunOutcome::Succeeded, 256, 255},
        {RunOutcome::Failed, 1000, 255},
        {RunOutcome::Succeeded, -1, 255},
        {RunOutcome::Succeeded, INT_MIN, 255},
        {RunOutcome::Succeeded, INT_MAX, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        SCOPED_TRACE(c.scriptCode.value_or(-12345));
        EXPECT_EQ(mb::exitStatus(c.outcome, c.scriptCode), c.status);
    }
}
