/*
 * Builds statement trees by hand with the Tree helper, runs them through the main script and
 * checks the variables they leave behind. The tests cover Pascal and VB for loops, while, repeat
 * and C-style for, case, and try with except or finally. They also cover procedures with static
 * locals and recursion, host calls, string characters and array elements. The last group checks
 * how a run is stopped: by Terminate, by a run-line handler, or by an interrupt request set from a
 * host call, a signal handler or another thread.
 */
#include "TreeBuilder.h"

#include "engine/runtime/Interrupt.h"
#include "engine/values/VariantOps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

using namespace mbtest;

namespace {

// A for loop over a variable that records every value its body sees.
struct ForLoop {
    // i starts at -99 so that a loop that never assigns it can be told apart from one that does.
    Tree t;
    TfsVariable* i;
    TfsVariable* seen;
    TfsForStmt* loop;
    ForLoop(int from, int to, bool down) {
        i = t.var(QStringLiteral("i"), fvtInt, Variant(-99));
        seen = t.var(QStringLiteral("seen"), fvtVariant, S(""));
        // The loop sits in the main body; statements passed to the tree with the loop as parent
        // form its body.
        loop = t.stmt<TfsForStmt>(t.body());
        loop->Variable = i;
        loop->BeginValue = t.constant(Variant(from));
        loop->EndValue = t.constant(Variant(to));
        loop->Down = down;
        // Each pass appends the current i and a comma to seen, so seen records every value the
        // body saw, in order.
        t.assign(loop, t.dsgn(seen), t.expr({t.dsgn(seen), "strcat", t.dsgn(i), "strcat", S(",")}));
    }
};

} // namespace

TEST(Statements, ForLoopBoundsAndFinalValue) {
    struct Case {
        int from, to;
        bool down;
        const char* seen;
        int after;
    };
    // Worked cases: an empty range leaves i at -99. After a normal run, i holds the end value, not
    // one past it. The last two ranges end at the int32 limits, where stepping past the end would
    // overflow, so the loop must stop on the limit itself.
    const Case cases[] = {
        {1, 0, false, "", -99},
        {0, 1, true, "", -99},
        {3, 3, false, "3,", 3},
        {1, 5, false, "1,2,3,4,5,", 5},
        {3, 1, true, "3,2,1,", 1},
        {2147483646, 2147483647, false, "2147483646,2147483647,", 2147483647},
        {-2147483647, -2147483648, true, "-2147483647,-2147483648,", INT32_MIN},
    };
    for (const Case& c : cases) {
        ForLoop f(c.from, c.to, c.down);
        f.t.run();
        EXPECT_EQ(f.seen->GetValue().rawString(), QString::fromLatin1(c.seen)) << c.from << ".." << c.to;
        EXPECT_EQ(f.i->GetValue().rawInt(), c.after) << c.from << ".." << c.to;
    }
}

TEST(Statements, ForLoopCountIsFixedAndBreakKeepsTheValue) {
    ForLoop f(1, 3, false);
    // i := 10 inside the body changes neither the count nor the next value.
    f.t.assign(f.loop, f.t.dsgn(f.i), f.t.constant(Variant(10)));
    f.t.run();
    // The count and the next value come from the loop's own counter, not from i, so the overwrite
    // has no effect on either.
    EXPECT_EQ(f.seen->GetValue().rawString(), QStringLiteral("1,2,3,"));

    ForLoop g(1, 5, false);
    // The if is added after the append, so 3 is logged before the break.
    auto* when = g.t.stmt<TfsIfStmt>(g.loop);
    when->Condition = g.t.expr({g.t.dsgn(g.i), "=", 3});
    g.t.stmt<TfsBreakStmt>(when);
    g.t.run();
    // The break leaves i at 3 instead of moving it to the end value 5.
    EXPECT_EQ(g.i->GetValue().rawInt(), 3);
    EXPECT_EQ(g.seen->GetValue().rawString(), QStringLiteral("1,2,3,"));
    EXPECT_FALSE(g.t.main.FBreakCalled); // consumed by the loop
}

TEST(Statements, ForLoopOfOneStatementStopsOnTerminateAndInterrupt) {
    // A run-line handler ends the script on the body of the third iteration:
    // the body does nothing and neither does what follows the loop.
    {
        ForLoop f(1, 5, false);
        // after is assigned by a statement placed after the loop in the main body.
        TfsVariable* after = f.t.var(QStringLiteral("after"), fvtInt, Variant(0));
        f.t.assign(f.t.body(), f.t.dsgn(after), f.t.constant(Variant(1)));
        int notified = 0;
        // The handler fires before each statement runs. When it sees i equal to 3, it terminates
        // before the third body can append.
        f.t.main.SetOnRunLine([&](TfsScript* sender, const QString&, const QString&) {
            ++notified;
            if (f.i->GetValue().rawInt() == 3)
                sender->Terminate();
        });
        f.t.run();
        // Only the first two bodies appended; i was already set to 3 and stays there, and the
        // statement after the loop never runs.
        EXPECT_EQ(f.seen->GetValue().rawString(), QStringLiteral("1,2,"));
        EXPECT_EQ(f.i->GetValue().rawInt(), 3);
        EXPECT_EQ(after->GetValue().rawInt(), 0);
        EXPECT_EQ(notified, 4); // the loop, then three bodies
    }
    // An interrupt requested by the body of the third iteration stops the
    // loop after that body, up and down.
    for (const bool down : {false, true}) {
        Tree t;
        TfsVariable* i = t.var(QStringLiteral("i"), fvtInt, Variant(0));
        TfsVariable* after = t.var(QStringLiteral("after"), fvtInt, Variant(0));
        QString log;
        int calls = 0;
        // Stop logs the current i and requests an interrupt on its third call, from inside the
        // loop body.
        TfsMethodHelper* stop = t.host(QStringLiteral("procedure Stop"),
                                       [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                           log += QString::number(i->GetValue().rawInt()) + u',';
                                           if (++calls == 3)
                                               requestScriptInterrupt();
                                           return Variant(0);
                                       });
        auto* loop = t.stmt<TfsForStmt>(t.body());
        loop->Variable = i;
        loop->BeginValue = t.constant(Variant(down ? 10 : 1));
        loop->EndValue = t.constant(Variant(down ? 1 : 10));
        loop->Down = down;
        t.callStmt(loop, t.dsgn(stop));
        t.assign(t.body(), t.dsgn(after), t.constant(Variant(1)));
        t.run();
        EXPECT_EQ(log, down ? QStringLiteral("10,9,8,") : QStringLiteral("1,2,3,")) << down;
        // Counting down, the third call happens at 8 instead of 3, and i keeps that value.
        EXPECT_EQ(i->GetValue().rawInt(), down ? 8 : 3) << down;
        EXPECT_EQ(after->GetValue().rawInt(), 0) << down;
        // The loop consumes the request, so it cannot stop a later run.
        EXPECT_FALSE(scriptInterruptRequested()); // consumed
    }
}

TEST(Statements, VbForWithStep) {
    struct Case {
        int from, to;
        int step;
        const char* seen;
    };
    // Worked cases: 10 step -3 gives 10,7,4,1. 1 step 4 gives 1,5,9 and stops because 13 is past
    // 10. 1 to 0 step 1 runs no pass, and 5 to 5 step -1 runs once, so the end test follows the
    // sign of the step.
    const Case cases[] = {{10, 1, -3, "10,7,4,1,"}, {1, 10, 4, "1,5,9,"}, {1, 0, 1, ""}, {5, 5, -1, "5,"}};
    for (const Case& c : cases) {
        Tree t;
        // i is a variant without an initial value; the loop assigns it.
        TfsVariable* i = t.var(QStringLiteral("i"), fvtVariant);
        TfsVariable* seen = t.var(QStringLiteral("seen"), fvtVariant, S(""));
        auto* loop = t.stmt<TfsVbForStmt>(t.body());
        loop->Variable = i;
        loop->BeginValue = t.constant(Variant(c.from));
        loop->EndValue = t.constant(Variant(c.to));
        loop->Step = t.constant(Variant(c.step));
        t.assign(loop, t.dsgn(seen), t.expr({t.dsgn(seen), "strcat", t.dsgn(i), "strcat", S(",")}));
        t.run();
        EXPECT_EQ(seen->GetValue().rawString(), QString::fromLatin1(c.seen)) << c.from << " step " << c.step;
    }
    // Step 0 never ends by itself; a break does.
    Tree t;
    TfsVariable* i = t.var(QStringLiteral("i"), fvtVariant);
    TfsVariable* n = t.var(QStringLiteral("n"), fvtInt, Variant(0));
    auto* loop = t.stmt<TfsVbForStmt>(t.body());
    loop->Variable = i;
    loop->BeginValue = t.constant(Variant(1));
    loop->EndValue = t.constant(Variant(2));
    // With step 0, i never moves toward the end value, so only the break below can end the loop.
    loop->Step = t.constant(Variant(0));
    t.assignOptimized(loop, n, t.expr({t.dsgn(n), "+", 1}));
    auto* stop = t.stmt<TfsIfStmt>(loop);
    stop->Condition = t.expr({t.dsgn(n), "=", 100});
    t.stmt<TfsBreakStmt>(stop);
    t.run();
    // The break is checked after the increment in the same pass, so n ends at exactly 100.
    EXPECT_EQ(n->GetValue().rawInt(), 100);
}

TEST(Statements, WhileRepeatAndCppFor) {
    Tree t;
    TfsVariable* i = t.var(QStringLiteral("i"), fvtInt, Variant(0));
    TfsVariable* log = t.var(QStringLiteral("log"), fvtVariant, S(""));
    // while i < 3 do begin i := i + 1; if i = 2 then continue; log := log + i end
    auto* w = t.stmt<TfsWhileStmt>(t.body());
    // Trace: i becomes 1 and log gets 1; at i = 2, continue skips the append; at i = 3, log
    // becomes 13, and then i < 3 fails.
    w->Condition = t.expr({t.dsgn(i), "<", 3});
    t.assignOptimized(w, i, t.expr({t.dsgn(i), "+", 1}));
    auto* skip = t.stmt<TfsIfStmt>(w);
    skip->Condition = t.expr({t.dsgn(i), "=", 2});
    t.stmt<TfsContinueStmt>(skip);
    t.assignOptimized(w, log, t.expr({t.dsgn(log), "strcat", t.dsgn(i)}));
    // repeat i := i - 1 until i = 0  (runs at least once)
    auto* r = t.stmt<TfsRepeatStmt>(t.body());
    // The until test comes after the body: i goes 2, 1, 0 and the loop stops at 0.
    t.assignOptimized(r, i, t.expr({t.dsgn(i), "-", 1}));
    r->Condition = t.expr({t.dsgn(i), "=", 0});
    // repeat with the inverse condition: runs while the condition holds
    auto* r2 = t.stmt<TfsRepeatStmt>(t.body());
    t.assignOptimized(r2, i, t.expr({t.dsgn(i), "+", 1}));
    r2->Condition = t.expr({t.dsgn(i), "<", 4});
    // With the inverse flag, the loop repeats while the condition holds: i goes 1 to 4 and stops
    // when 4 < 4 fails.
    r2->InverseCondition = true;
    // for (log := log + '|'; i > 0; i := i - 1) log := log + 'x'
    auto* c = t.stmt<TfsCppForStmt>(t.body());
    // The first statement runs once and adds the bar. Then x is appended for i = 4, 3, 2, 1, with
    // the second statement decrementing i after each pass, giving four x.
    t.assignOptimized(c->FirstStmt(), log, t.expr({t.dsgn(log), "+", S("|")}));
    c->Expression = t.expr({t.dsgn(i), ">", 0});
    t.assignOptimized(c->SecondStmt(), i, t.expr({t.dsgn(i), "-", 1}));
    t.assignOptimized(c, log, t.expr({t.dsgn(log), "+", S("x")}));
    t.run();
    EXPECT_EQ(log->GetValue().rawString(), QStringLiteral("13|xxxx"));
    EXPECT_EQ(i->GetValue().rawInt(), 0);
}

TEST(Statements, CaseRunsTheFirstMatchingBranch) {
    for (int value : {3, 7, 2}) {
        Tree t;
        TfsVariable* r = t.var(QStringLiteral("r"), fvtString, S(""));
        auto* cs = t.stmt<TfsCaseStmt>(t.body());
        // 3 lies in both the range 1..5 and the list {3, 7}, so the result shows which branch
        // wins; 2 matches only the range and 7 only the list.
        cs->Condition = t.constant(Variant(value));
        auto* first = t.stmt<TfsCaseSelector>(cs);
        first->SetExpression = std::make_unique<TfsSetExpression>();
        first->SetExpression->AddExpression(t.constant(Variant(1)));
        first->SetExpression->AddRangeMarker();
        first->SetExpression->AddExpression(t.constant(Variant(5)));
        t.assign(first, t.dsgn(r), t.constant(S("range")));
        auto* second = t.stmt<TfsCaseSelector>(cs);
        second->SetExpression = t.set({Variant(3), Variant(7)});
        t.assign(second, t.dsgn(r), t.constant(S("list")));
        t.assign(cs->ElseStmt(), t.dsgn(r), t.constant(S("else")));
        t.run();
        // The first matching branch wins, so 3 gives range. The else part is never taken for these
        // values.
        const char* expected = value == 7 ? "list" : "range";
        EXPECT_EQ(r->GetValue().rawString(), QString::fromLatin1(expected)) << value;
    }
}

TEST(Statements, TryExceptSetsTheExceptionVariables) {
    Tree t;
    TfsVariable* after = t.var(QStringLiteral("after"), fvtInt, Variant(0));
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(0));
    auto* tr = t.stmt<TfsTryStmt>(t.body());
    tr->IsExcept = true;
    // x is 0, so 1 div x raises, and the second assignment in the try part never runs.
    t.assign(tr, t.dsgn(x), t.expr({1, "div", t.dsgn(x)}));
    t.assign(tr, t.dsgn(after), t.constant(Variant(-1))); // skipped
    t.assign(tr->ExceptStmt(), t.dsgn(after), t.constant(Variant(1)));
    // The run continues after the handled error: the except part sets after to 1, and then this
    // adds 10.
    t.assign(t.body(), t.dsgn(after), t.expr({t.dsgn(after), "+", 10}));
    t.run();
    EXPECT_EQ(after->GetValue().rawInt(), 11);
    // Reached through the tree after the run, the exception variables keep the class and message
    // of the error that was caught.
    EXPECT_EQ(t.value(QStringLiteral("ExceptionClassName")).rawString(), QStringLiteral("EDivByZero"));
    EXPECT_EQ(t.value(QStringLiteral("ExceptionMessage")).rawString(), QStringLiteral("Division by zero"));
    // Nothing is caught outside a try statement: the run ends with the error.
    Tree u;
    TfsVariable* y = u.var(QStringLiteral("y"), fvtInt, Variant(0));
    u.assign(u.body(), u.dsgn(y), u.expr({1, "div", u.dsgn(y)}));
    // Without a try, the error ends the run and reaches the caller as class and message, and the
    // script no longer reports itself as running.
    EXPECT_EQ(raised([&] { u.run(); }), QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_FALSE(u.main.IsRunning());
}

TEST(Statements, FinallyRunsCompletelyAfterExitBreakAndErrors) {
    // try exit finally a := 1; b := 2 end; c := 3  -> a, b set; c not (exit still applies)
    Tree t;
    TfsVariable* a = t.var(QStringLiteral("a"), fvtInt, Variant(0));
    TfsVariable* b = t.var(QStringLiteral("b"), fvtInt, Variant(0));
    TfsVariable* c = t.var(QStringLiteral("c"), fvtInt, Variant(0));
    // IsExcept is left unset here, so the part reached through ExceptStmt runs as the finally
    // part.
    auto* tr = t.stmt<TfsTryStmt>(t.body());
    t.stmt<TfsExitStmt>(tr);
    t.assign(tr->ExceptStmt(), t.dsgn(a), t.constant(Variant(1)));
    t.assign(tr->ExceptStmt(), t.dsgn(b), t.constant(Variant(2)));
    t.assign(t.body(), t.dsgn(c), t.constant(Variant(3)));
    t.run();
    // Both finally statements run, so the pending exit does not cut the finally part short after
    // its first statement. The exit then still skips c.
    EXPECT_EQ(a->GetValue().rawInt(), 1);
    EXPECT_EQ(b->GetValue().rawInt(), 2);
    EXPECT_EQ(c->GetValue().rawInt(), 0);

    // while True do try break finally a := 1; b := 2 end  -> the whole finally
    // part runs, then the loop ends.
    Tree u;
    TfsVariable* ua = u.var(QStringLiteral("a"), fvtInt, Variant(0));
    TfsVariable* ub = u.var(QStringLiteral("b"), fvtInt, Variant(0));
    auto* w = u.stmt<TfsWhileStmt>(u.body());
    w->Condition = u.constant(Variant(true));
    auto* tr2 = u.stmt<TfsTryStmt>(w);
    u.stmt<TfsBreakStmt>(tr2);
    u.assign(tr2->ExceptStmt(), u.dsgn(ua), u.constant(Variant(1)));
    u.assign(tr2->ExceptStmt(), u.dsgn(ub), u.constant(Variant(2)));
    // Without the break ending the loop, this run would never return, because the while condition
    // is constant True.
    u.run();
    EXPECT_EQ(ua->GetValue().rawInt(), 1);
    EXPECT_EQ(ub->GetValue().rawInt(), 2);

    // An error passes on after the finally part.
    Tree v;
    TfsVariable* va = v.var(QStringLiteral("a"), fvtInt, Variant(0));
    auto* tr3 = v.stmt<TfsTryStmt>(v.body());
    // 1 div 0 raises before the assignment, so a only gets the 5 from the finally part, and the
    // error still reaches the caller.
    v.assign(tr3, v.dsgn(va), v.expr({1, "div", 0}));
    v.assign(tr3->ExceptStmt(), v.dsgn(va), v.constant(Variant(5)));
    EXPECT_EQ(raised([&] { v.run(); }), QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(va->GetValue().rawInt(), 5);
}

TEST(Statements, CallStatementsAndIncrements) {
    Tree t;
    std::vector<bool> needResult;
    TfsMethodHelper* f =
        t.host(QStringLiteral("function F: Integer"),
               [&](ScriptObject*, const HostClass*, const QString&, Variant&) { return Variant(4); });
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(1));
    // F's result is thrown away here, and the call statement leaves NeedResult false.
    TfsCallStmt* plain = t.callStmt(t.body(), t.dsgn(f));
    // A call statement with + or - steps the variable by one: 1, then 2, 3, and back to 2.
    t.callStmt(t.body(), t.dsgn(x), QStringLiteral("+"));
    t.callStmt(t.body(), t.dsgn(x), QStringLiteral("+"));
    t.callStmt(t.body(), t.dsgn(x), QStringLiteral("-"));
    // x := x + F() adds F's 4 to 2, giving the 6 checked below.
    auto* a = t.assign(t.body(), t.dsgn(x), t.expr({t.dsgn(x), "+", t.dsgn(f)}));
    t.run();
    EXPECT_EQ(x->GetValue().rawInt(), 6);
    EXPECT_FALSE(plain->Designator()->NeedResult());
    (void)a;
}

TEST(Statements, RunLineComesBeforeTheTerminatedCheck) {
    Tree t;
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(0));
    std::vector<QString> lines;
    // pos identifies each statement as it is about to run; the handler terminates on the second
    // one.
    t.main.SetOnRunLine([&](TfsScript* sender, const QString&, const QString& pos) {
        lines.push_back(pos);
        if (pos == QLatin1StringView("2:1"))
            sender->Terminate();
    });
    t.assign(t.body(), t.dsgn(x), t.constant(Variant(1)));
    t.assign(t.body(), t.dsgn(x), t.constant(Variant(2))); // notified, then does nothing
    t.assign(t.body(), t.dsgn(x), t.constant(Variant(3)));
    t.run();
    // The second statement was announced but did nothing, and the third was never announced.
    EXPECT_EQ(x->GetValue().rawInt(), 1);
    EXPECT_EQ(lines, std::vector<QString>({QStringLiteral("1:1"), QStringLiteral("2:1")}));
    EXPECT_FALSE(t.main.FTerminated); // Execute clears the flags at its end
}

namespace {

// A procedure P whose body counts calls in a static local and adds it to a
// global total.
struct Counter {
    Tree t;
    TfsProcVariable* p;
    TfsVariable* total;
    TfsVariable* local;
    Counter() {
        // total lives in the main script, and count is a local of P's own program.
        total = t.var(QStringLiteral("total"), fvtInt, Variant(0));
        p = t.proc(QStringLiteral("P"), false);
        local = t.var(QStringLiteral("count"), fvtInt, Variant(0), p->Prog());
        // Each call first increments count and then adds the new count to total; both names are
        // resolved from inside P.
        t.assignOptimized(p->Prog()->Statement(), local,
                          t.expr({t.dsgn(local, p->Prog()), "+", 1}, nullptr, p->Prog()));
        t.assignOptimized(
            p->Prog()->Statement(), total,
            t.expr({t.dsgn(total, p->Prog()), "+", t.dsgn(local, p->Prog())}, nullptr, p->Prog()));
    }
};

} // namespace

TEST(Procedures, LocalsAreStatic) {
    Counter c;
    for (int i = 0; i < 3; ++i)
        c.t.callStmt(c.t.body(), c.t.dsgn(c.p));
    c.t.run();
    // count is not reset between calls, so three calls leave it at 3 and add 1, 2 and 3 to total.
    EXPECT_EQ(c.local->GetValue().rawInt(), 3);
    EXPECT_EQ(c.total->GetValue().rawInt(), 1 + 2 + 3);
}

TEST(Procedures, TerminateIsStickyForProceduresEnteredAfterIt) {
    Counter c;
    TfsMethodHelper* stop = c.t.host(QStringLiteral("function Stop: Integer"),
                                     [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                         c.t.main.Terminate();
                                         return Variant(0);
                                     });
    // x := Stop() + F() where F calls P: P must not run after the terminate.
    TfsProcVariable* f = c.t.proc(QStringLiteral("F"), true, fvtInt);
    c.t.callStmt(f->Prog()->Statement(), c.t.dsgn(c.p, f->Prog()));
    TfsVariable* x = c.t.var(QStringLiteral("x"), fvtInt);
    // Stop runs first and terminates; F is then evaluated, and its call of P must not run.
    c.t.assign(c.t.body(), c.t.dsgn(x), c.t.expr({c.t.dsgn(stop), "+", c.t.dsgn(f)}));
    // A second call of P after the statement must also be skipped.
    c.t.callStmt(c.t.body(), c.t.dsgn(c.p));
    c.t.run();
    // count and total stay at 0, so P's body never ran after the terminate.
    EXPECT_EQ(c.local->GetValue().rawInt(), 0);
    EXPECT_EQ(c.total->GetValue().rawInt(), 0);
}

TEST(Procedures, TerminateInsideAnEndlessLoopOfAProcedure) {
    Tree t;
    TfsProcVariable* p = t.proc(QStringLiteral("Spin"), false);
    TfsVariable* n = t.var(QStringLiteral("n"), fvtInt, Variant(0));
    // Check terminates once its argument reaches 50.
    TfsMethodHelper* stop = t.host(QStringLiteral("procedure Check(i: Integer)"),
                                   [&](ScriptObject*, const HostClass*, const QString&, Variant& args) {
                                       if (args.arrayElement(0).toInt32() >= 50)
                                           t.main.Terminate();
                                       return Variant(0);
                                   });
    auto* w = t.stmt<TfsWhileStmt>(p->Prog()->Statement());
    w->Condition = t.constant(Variant(true));
    // Spin's endless loop increments n and then calls Check(n), so n reaches 50 on the terminating
    // pass.
    t.assignOptimized(w, n, t.expr({t.dsgn(n, p->Prog()), "+", 1}, nullptr, p->Prog()));
    std::vector<Tree::Step> steps;
    steps.push_back(t.call(stop, t.of(n)));
    t.callStmt(w, t.dsgn(std::move(steps), p->Prog()));
    t.callStmt(t.body(), t.dsgn(p));
    TfsVariable* after = t.var(QStringLiteral("after"), fvtInt, Variant(0));
    t.assign(t.body(), t.dsgn(after), t.constant(Variant(1)));
    // A terminate ends the run without raising, even deep inside a procedure.
    EXPECT_EQ(raised([&] { t.run(); }), QString());
    EXPECT_EQ(n->GetValue().rawInt(), 50);
    // Statements after the call of Spin are skipped as well.
    EXPECT_EQ(after->GetValue().rawInt(), 0);
}

namespace {

// function Fact(n: Integer): Integer; var k: Integer;
// begin k := n; if n <= 1 then Result := 1 else Result := Fact(n - 1) * k end
struct Factorial {
    Tree t;
    TfsProcVariable* fact;
    TfsParamItem* n;
    Factorial() {
        fact = t.proc(QStringLiteral("Fact"), true, fvtInt);
        n = t.param(fact, QStringLiteral("n"), fvtInt);
        TfsScript* local = fact->Prog();
        // k is a local of Fact's own program and so keeps one value across calls, as
        // LocalsAreStatic shows. Each level sets it to its own n before recursing.
        TfsVariable* k = t.var(QStringLiteral("k"), fvtInt, Variant(0), local);
        TfsCustomVariable* result = fact->RefItem();
        t.assign(local->Statement(), t.dsgn(k, local), t.expr({t.dsgn(n, local)}, nullptr, local));
        auto* when = t.stmt<TfsIfStmt>(local->Statement());
        when->Condition = t.expr({t.dsgn(n, local), "<=", 1}, nullptr, local);
        t.assign(when, t.dsgn(result, local), t.constant(Variant(1)));
        std::vector<Tree::Step> call;
        call.push_back(t.call(fact, t.expr({t.dsgn(n, local), "-", 1}, nullptr, local)));
        // After Fact(n - 1) returns, k must again hold this level's n: otherwise every level would
        // multiply by the deepest level's k, 1.
        t.assign(when->ElseStmt(), t.dsgn(result, local),
                 t.expr({t.dsgn(std::move(call), local), "*", t.dsgn(k, local)}, nullptr, local));
    }
    // Builds a call with a constant argument and reads its value at once, outside any statement.
    Variant of(int value) {
        std::vector<Tree::Step> call;
        call.push_back(t.call(fact, t.constant(Variant(value))));
        return t.dsgn(std::move(call))->GetValue();
    }
};

} // namespace

TEST(Procedures, RecursionKeepsTheOuterLocals) {
    Factorial f;
    f.t.run();
    EXPECT_EQ(f.of(1).rawInt(), 1);
    EXPECT_EQ(f.of(5).rawInt(), 120);
    // 10! = 3628800 still fits in an Integer.
    EXPECT_EQ(f.of(10).rawInt(), 3628800);
}

TEST(Procedures, RecursionKeepsVarResults) {
    // procedure Fill(d: Integer; var acc: Integer); var mine: Integer;
    // begin mine := d; if d > 0 then Fill(d - 1, mine); acc := acc + mine * 10 + d end
    Tree t;
    TfsProcVariable* fill = t.proc(QStringLiteral("Fill"), false);
    TfsParamItem* d = t.param(fill, QStringLiteral("d"), fvtInt);
    TfsParamItem* acc = t.param(fill, QStringLiteral("acc"), fvtInt, true);
    TfsScript* local = fill->Prog();
    TfsVariable* mine = t.var(QStringLiteral("mine"), fvtInt, Variant(0), local);
    t.assign(local->Statement(), t.dsgn(mine, local), t.expr({t.dsgn(d, local)}, nullptr, local));
    auto* when = t.stmt<TfsIfStmt>(local->Statement());
    when->Condition = t.expr({t.dsgn(d, local), ">", 0}, nullptr, local);
    std::vector<Tree::Step> call;
    call.push_back(t.call(fill, t.expr({t.dsgn(d, local), "-", 1}, nullptr, local),
                          t.expr({t.dsgn(mine, local)}, nullptr, local)));
    t.callStmt(when, t.dsgn(std::move(call), local));
    t.assign(local->Statement(), t.dsgn(acc, local),
             t.expr({t.dsgn(acc, local), "+", t.dsgn(mine, local), "*", 10, "+", t.dsgn(d, local)}, nullptr,
                    local));
    TfsVariable* total = t.var(QStringLiteral("total"), fvtInt, Variant(0));
    std::vector<Tree::Step> top;
    // total is passed as the var argument of the outermost call.
    top.push_back(t.call(fill, t.constant(Variant(1)), t.of(total)));
    t.callStmt(t.body(), t.dsgn(std::move(top)));
    t.run();
    // Inner call Fill(0, mine): mine(outer) = 1 + 0*10 + 0 = 1 is kept across
    // the restore; the outer adds mine*10 + d = 10 + 1 to total.
    EXPECT_EQ(total->GetValue().rawInt(), 11);
}

TEST(Procedures, RecursionDepthLimitIsCatchable) {
    // function Down(n: Integer): Integer; begin Result := Down(n + 1) end
    Tree t;
    TfsProcVariable* down = t.proc(QStringLiteral("Down"), true, fvtInt);
    TfsParamItem* n = t.param(down, QStringLiteral("n"), fvtInt);
    TfsScript* local = down->Prog();
    std::vector<Tree::Step> call;
    // Every level calls Down again with n + 1, and nothing stops the recursion.
    call.push_back(t.call(down, t.expr({t.dsgn(n, local), "+", 1}, nullptr, local)));
    t.assign(local->Statement(), t.dsgn(down->RefItem(), local),
             t.expr({t.dsgn(std::move(call), local)}, nullptr, local));
    TfsVariable* caught = t.var(QStringLiteral("caught"), fvtString, S(""));
    auto* tr = t.stmt<TfsTryStmt>(t.body());
    tr->IsExcept = true;
    std::vector<Tree::Step> first;
    first.push_back(t.call(down, t.constant(Variant(0))));
    t.callStmt(tr, t.dsgn(std::move(first)));
    // The handler copies the message of the caught error into caught.
    t.assign(tr->ExceptStmt(), t.dsgn(caught),
             t.expr({t.dsgn(t.main.Find(QStringLiteral("ExceptionMessage")))}));
    t.run();
    EXPECT_EQ(caught->GetValue().rawString(), QStringLiteral("Stack overflow"));
    EXPECT_EQ(t.value(QStringLiteral("ExceptionClassName")).rawString(), QStringLiteral("EStackOverflow"));
    // Once the error has passed, no level of Down is still marked as executing.
    EXPECT_FALSE(down->Executing());
}

TEST(Designators, HostCallsMacrosAndNeedResult) {
    Tree t;
    std::vector<QString> got;
    // A macrofunction receives the source text of its argument rather than its value.
    TfsMethodHelper* m = t.host(QStringLiteral("macrofunction Show(Expr: String): Integer"),
                                [&](ScriptObject*, const HostClass*, const QString&, Variant& args) {
                                    got.push_back(args.arrayElement(0).toString());
                                    return Variant(1);
                                });
    bool need = true;
    TfsMethodHelper* f = t.host(QStringLiteral("function F: Integer"), TfsCallMethodEvent());
    (void)f;
    auto arg = t.expr({1, "+", 1});
    // The expression evaluates to 2, but its source text is set to a + 1 to tell the two apart.
    arg->SetSource(QStringLiteral("a + 1"));
    std::vector<Tree::Step> call;
    call.push_back(t.call(m, std::move(arg)));
    auto d = t.dsgn(std::move(call));
    d->GetValue();
    ASSERT_EQ(got.size(), 1u);
    // The host saw the text, not the value 2.
    EXPECT_EQ(got[0], QStringLiteral("a + 1"));
    TfsMethodHelper* probe = t.host(QStringLiteral("procedure Probe"), TfsCallMethodEvent());
    t.callStmt(t.body(), t.dsgn(probe));
    t.run();
    // Called as a statement, the method was told no result is needed.
    need = probe->NeedResult();
    EXPECT_FALSE(need);
    auto inExpr = t.expr({t.dsgn(probe), "=", 0});
    // Read inside an expression, the same method is told a result is needed.
    inExpr->GetValue();
    EXPECT_TRUE(probe->NeedResult());
}

TEST(Designators, HostCallsReadLiteralArgumentsAfreshEachCall) {
    // Join('x', n + 1, 'z') between literals and a computed argument; the host
    // writes into the arguments it was given, which must not reach the
    // literals the next call reads.
    Tree t;
    std::vector<QString> got;
    TfsMethodHelper* join =
        t.host(QStringLiteral("function Join(A: String; B: Integer; C: String): String"),
               [&](ScriptObject*, const HostClass*, const QString&, Variant& args) {
                   const QString text = args.arrayElement(0).toString() + args.arrayElement(1).toString() +
                                        args.arrayElement(2).toString();
                   got.push_back(text);
                   for (int i = 0; i < 3; ++i)
                       args.arrayElementRef(&i, 1) = Variant(QStringLiteral("changed"));
                   return Variant(text);
               });
    TfsVariable* n = t.var(QStringLiteral("n"), fvtInt, Variant(0));
    std::vector<Tree::Step> call;
    call.push_back(t.call(join, t.constant(S("x")), t.expr({t.dsgn(n), "+", 1}), t.constant(S("z"))));
    auto d = t.dsgn(std::move(call));
    // Each pass sets n to 0, 10 and 20, so the middle argument is 1, 11 and 21, and the literals
    // must read x and z every time.
    for (int i = 0; i < 3; ++i) {
        n->SetValue(Variant(i * 10));
        EXPECT_EQ(d->GetValue().rawString(), QStringLiteral("x%1z").arg(i * 10 + 1));
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], QStringLiteral("x21z"));
}

TEST(Designators, StringCharacters) {
    Tree t;
    TfsVariable* s = t.var(QStringLiteral("s"), fvtString, S("abc"));
    TfsCustomVariable* helper = t.main.Find(QStringLiteral("__StringHelper"));
    // Steps s and then the string helper with an index, which designates one character of s.
    auto at = [&](int i) {
        std::vector<Tree::Step> steps;
        steps.push_back(Tree::Step{s, {}});
        steps.push_back(t.call(helper, t.constant(Variant(i))));
        return t.dsgn(std::move(steps));
    };
    // Indexes start at 1, so 2 designates the b of abc.
    auto d = at(2);
    EXPECT_EQ(d->DesignatorKind(), TfsDesignatorKind::dkStringArray);
    EXPECT_EQ(d->GetValue().rawString(), QStringLiteral("b"));
    // Assigning XY writes only its first character, giving aXc.
    d->SetValue(S("XY"));
    EXPECT_EQ(s->GetValue().rawString(), QStringLiteral("aXc"));
    // For a three-character string, both 0 and 4 are out of range when reading and when writing.
    for (int bad : {0, 4}) {
        auto b = at(bad);
        EXPECT_EQ(raised([&] { b->GetValue(); }),
                  QStringLiteral("ERangeError: String index out of range (%1)").arg(bad));
        EXPECT_FALSE(raised([&] { b->SetValue(S("z")); }).isEmpty());
    }
    // An empty string has no character to store; it raises and leaves s unchanged.
    EXPECT_EQ(raised([&] { d->SetValue(S("")); }),
              QStringLiteral("EConvertError: Cannot assign an empty string to a character"));
    EXPECT_EQ(s->GetValue().rawString(), QStringLiteral("aXc"));
}

TEST(Designators, ArrayElementsInPlace) {
    Tree t;
    TfsVariable* a = t.var(QStringLiteral("a"), fvtArray);
    auto helper = std::make_unique<TfsArrayHelper>(QString(), 1, fvtInt, QStringLiteral("Integer"));
    TfsArrayHelper* h = helper.get();
    t.main.Add(QString(), std::move(helper));
    a->SetRefItem(h);
    // The array has bounds 0 to 9 and Integer elements.
    a->SetValue(Variant::createArray(0, 9, varInteger));
    auto at = [&](int i) {
        std::vector<Tree::Step> steps;
        steps.push_back(Tree::Step{a, {}});
        steps.push_back(t.call(h, t.constant(Variant(i))));
        return t.dsgn(std::move(steps));
    };
    auto d = at(3);
    EXPECT_EQ(d->DesignatorKind(), TfsDesignatorKind::dkArray);
    // 2.5 is converted to the element type and becomes 2.
    d->SetValue(Variant(2.5)); // converted to the element type
    EXPECT_EQ(a->GetValue().arrayElement(3).rawInt(), 2);
    EXPECT_EQ(at(3)->GetValue().rawInt(), 2);
    // Taking the variable's value gives a separate array, so writing through the designator
    // afterwards does not change the copy.
    Variant copy = a->GetValue(); // a copy keeps its own elements
    at(3)->SetValue(Variant(7));
    EXPECT_EQ(copy.arrayElement(3).rawInt(), 2);
    EXPECT_EQ(a->GetValue().arrayElement(3).rawInt(), 7);
    // 10 is one past the upper bound 9.
    EXPECT_EQ(raised([&] { at(10)->GetValue(); }),
              QStringLiteral("EVariantBadIndexError: Variant or safe array index out of bounds"));
    EXPECT_FALSE(raised([&] { at(-1)->SetValue(Variant(1)); }).isEmpty());
}

TEST(Interrupt, StopsALoopThatNeverCallsTheHost) {
    // A signal handler does nothing but set the request.
    static auto handler = [](int) { requestScriptInterrupt(); };
    struct sigaction sa {};
    // The unary plus converts the captureless lambda into the plain function pointer that
    // sa_handler takes.
    sa.sa_handler = +handler;
    struct sigaction old {};
    // The old action is kept so it can be restored at the end.
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

    Tree t;
    TfsVariable* n = t.var(QStringLiteral("n"), fvtInt, Variant(0));
    TfsMethodHelper* raise = t.host(QStringLiteral("procedure RaiseSignal"),
                                    [](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                        // raise does not return until the handler has run in this
                                        // thread, so the request is already pending when the loop
                                        // starts.
                                        std::raise(SIGUSR1);
                                        return Variant(0);
                                    });
    t.callStmt(t.body(), t.dsgn(raise));
    // The body is one assignment with no host call, so only the loop's own check can see the
    // request.
    auto* w = t.stmt<TfsWhileStmt>(t.body()); // while True do n := n + 1
    w->Condition = t.constant(Variant(true));
    t.assignOptimized(w, n, t.expr({t.dsgn(n), "+", 1}));
    TfsVariable* after = t.var(QStringLiteral("after"), fvtInt, Variant(0));
    t.assign(t.body(), t.dsgn(after), t.constant(Variant(1)));
    t.run();
    // The interrupt ends the run, and the statement after the loop never runs.
    EXPECT_EQ(after->GetValue().rawInt(), 0);
    EXPECT_FALSE(scriptInterruptRequested()); // consumed
    sigaction(SIGUSR1, &old, nullptr);

    // From another thread while the loop spins, with an empty body.
    Tree u;
    std::promise<void> started;
    TfsMethodHelper* go = u.host(QStringLiteral("procedure Go"),
                                 [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                     started.set_value();
                                     return Variant(0);
                                 });
    // The thread waits until Go has run and then sets the request, which lands before or during
    // the spin loop; the loop has an empty body, so only its own check can end it.
    std::thread signaller([f = started.get_future()]() mutable {
        f.wait();
        requestScriptInterrupt();
    });
    u.callStmt(u.body(), u.dsgn(go));
    auto* spin = u.stmt<TfsWhileStmt>(u.body());
    spin->Condition = u.constant(Variant(true));
    u.run();
    // Joined before the check, so the request has surely been set and then consumed by the loop.
    signaller.join();
    EXPECT_FALSE(scriptInterruptRequested());
}
