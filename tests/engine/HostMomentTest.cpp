#include "TreeBuilder.h"

#include "engine/runtime/HostMoment.h"
#include "engine/runtime/Interrupt.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace mbtest;

namespace {

std::vector<mb::HostMoment> gMoments;

// Records the moment; the first one between statements also stops the run,
// so that a loop without end ends once the host had its moment.
void record(mb::HostMoment moment) {
    gMoments.push_back(moment);
    if (moment == mb::HostMoment::BetweenStatements)
        requestScriptInterrupt();
}

struct HookGuard {
    HookGuard() {
        gMoments.clear();
        mb::setHostMomentHook(&record);
    }
    ~HookGuard() { mb::setHostMomentHook(nullptr); }
};

} // namespace

// A moment asked for from another thread comes between two statements of a
// loop that never calls the host, on the interpreter's thread.
TEST(HostMoment, ComesBetweenStatementsOfALoopThatCallsNothing) {
    HookGuard hook;
    Tree t;
    TfsVariable* n = t.var(QStringLiteral("n"), fvtInt, Variant(0));
    std::thread asker;
    TfsMethodHelper* go = t.host(QStringLiteral("procedure Go"),
                                 [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                     asker = std::thread([] { mb::requestHostMoment(); });
                                     return Variant(0);
                                 });
    t.callStmt(t.body(), t.dsgn(go));
    auto* w = t.stmt<TfsWhileStmt>(t.body()); // while True do n := n + 1
    w->Condition = t.constant(Variant(true));
    t.assignOptimized(w, n, t.expr({t.dsgn(n), "+", 1}));
    t.run();
    asker.join();
    EXPECT_EQ(gMoments, std::vector<mb::HostMoment>{mb::HostMoment::BetweenStatements});
    EXPECT_FALSE(scriptInterruptRequested());
}

// A host function that may block gives the moment before it starts; a
// request that came before the run's flags were cleared still comes.
TEST(HostMoment, ComesBeforeALongCallAndSurvivesClearingTheInterrupt) {
    HookGuard hook;
    mb::beforeLongHostCall();
    EXPECT_EQ(gMoments, std::vector<mb::HostMoment>{mb::HostMoment::BeforeLongCall});

    gMoments.clear();
    mb::requestHostMoment();
    clearScriptInterrupt();
    Tree t;
    auto* w = t.stmt<TfsWhileStmt>(t.body());
    w->Condition = t.constant(Variant(true));
    t.run();
    EXPECT_EQ(gMoments, std::vector<mb::HostMoment>{mb::HostMoment::BetweenStatements});
}
