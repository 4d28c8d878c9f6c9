// The engine is set up once per process, and the program does it before
// anything touches the global script: the GUI modules join the module list
// only while the global script does not exist yet. The tests of this binary
// start the same way, so that whichever test runs first (one that only
// registers the script API on the global script, say) every later test sees
// the program's classes.
#include "runner/core/RunnerEngine.h"

#include <gtest/gtest.h>

namespace {

class RunnerEngine : public ::testing::Environment {
public:
    void SetUp() override { mb::initRunnerScriptEngine(); }
};

[[maybe_unused]] ::testing::Environment* const gRunnerEngine = ::testing::AddGlobalTestEnvironment(new RunnerEngine);

} // namespace
