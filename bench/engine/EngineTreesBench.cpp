// Times the interpreter on four workloads built as statement trees (the
// shapes a PascalScript program compiles to), for comparison with the same
// programs in other interpreters (run.sh). Not a test: it asserts nothing
// but that each workload computed its known result.

#include "engine/TreeBuilder.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace mbtest;

namespace {

double seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// function fib(n: Integer): Integer;
// begin if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2) end;
// begin r := fib(30) end.
double fib(int depth = 30) {
    Tree t;
    TfsProcVariable* f = t.proc(QStringLiteral("fib"), true, fvtInt);
    TfsParamItem* n = t.param(f, QStringLiteral("n"), fvtInt);
    TfsScript* local = f->Prog();
    auto* when = t.stmt<TfsIfStmt>(local->Statement());
    when->Condition = t.expr({t.dsgn(n, local), "<", 2}, nullptr, local);
    t.assign(when, t.dsgn(f->RefItem(), local), t.expr({t.dsgn(n, local)}, nullptr, local));
    std::vector<Tree::Step> c1, c2;
    c1.push_back(t.call(f, t.expr({t.dsgn(n, local), "-", 1}, nullptr, local)));
    c2.push_back(t.call(f, t.expr({t.dsgn(n, local), "-", 2}, nullptr, local)));
    t.assign(when->ElseStmt(), t.dsgn(f->RefItem(), local),
             t.expr({t.dsgn(std::move(c1), local), "+", t.dsgn(std::move(c2), local)}, nullptr, local));
    TfsVariable* r = t.var(QStringLiteral("r"), fvtInt, Variant(0));
    std::vector<Tree::Step> top;
    top.push_back(t.call(f, t.constant(Variant(depth))));
    t.assign(t.body(), t.dsgn(r), t.expr({t.dsgn(std::move(top))}));
    double s = seconds([&] { t.run(); });
    if (depth == 30 && r->GetValue().rawInt() != 832040)
        std::fprintf(stderr, "fib: wrong result\n");
    return s;
}

// var i: Integer; s: Int64; begin for i := 1 to 10000000 do s := s + i end.
double loop() {
    Tree t;
    TfsVariable* i = t.var(QStringLiteral("i"), fvtInt, Variant(0));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtInt64, Variant(0LL));
    auto* f = t.stmt<TfsForStmt>(t.body());
    f->Variable = i;
    f->BeginValue = t.constant(Variant(1));
    f->EndValue = t.constant(Variant(10000000));
    t.assignOptimized(f, s, t.expr({t.dsgn(s), "+", t.dsgn(i)}));
    double secs = seconds([&] { t.run(); });
    if (s->GetValue().rawInt() != 50000005000000LL)
        std::fprintf(stderr, "loop: wrong result\n");
    return secs;
}

// var i: Integer; s: String; begin for i := 1 to 200000 do s := s + 'x' end.
double appends() {
    Tree t;
    TfsVariable* i = t.var(QStringLiteral("i"), fvtInt, Variant(0));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtString, S(""));
    auto* f = t.stmt<TfsForStmt>(t.body());
    f->Variable = i;
    f->BeginValue = t.constant(Variant(1));
    f->EndValue = t.constant(Variant(200000));
    t.assignOptimized(f, s, t.expr({t.dsgn(s), "+", S("x")}));
    double secs = seconds([&] { t.run(); });
    if (s->GetValue().rawString().size() != 200000)
        std::fprintf(stderr, "appends: wrong result\n");
    return secs;
}

// var a: array[0..999999] of Integer; i: Integer; s: Int64;
// begin for i := 0 to 999999 do a[i] := i; for i := 0 to 999999 do s := s + a[i] end.
double array() {
    Tree t;
    TfsVariable* a = t.var(QStringLiteral("a"), fvtArray);
    auto helper = std::make_unique<TfsArrayHelper>(QString(), 1, fvtInt, QStringLiteral("Integer"));
    TfsArrayHelper* h = helper.get();
    t.main.Add(QString(), std::move(helper));
    a->SetRefItem(h);
    a->SetValue(Variant::createArray(0, 999999, varInteger));
    TfsVariable* i = t.var(QStringLiteral("i"), fvtInt, Variant(0));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtInt64, Variant(0LL));
    auto element = [&] {
        std::vector<Tree::Step> steps;
        steps.push_back(Tree::Step{a, {}});
        steps.push_back(t.call(h, t.of(i)));
        return t.dsgn(std::move(steps));
    };
    auto* fill = t.stmt<TfsForStmt>(t.body());
    fill->Variable = i;
    fill->BeginValue = t.constant(Variant(0));
    fill->EndValue = t.constant(Variant(999999));
    t.assign(fill, element(), t.of(i));
    auto* sum = t.stmt<TfsForStmt>(t.body());
    sum->Variable = i;
    sum->BeginValue = t.constant(Variant(0));
    sum->EndValue = t.constant(Variant(999999));
    t.assignOptimized(sum, s, t.expr({t.dsgn(s), "+", element()}));
    double secs = seconds([&] { t.run(); });
    if (s->GetValue().rawInt() != 499999500000LL)
        std::fprintf(stderr, "array: wrong result\n");
    return secs;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto want = [&](const char* name) { return only.isEmpty() || only == QLatin1StringView(name); };
    if (only == QLatin1StringView("fib20"))
        std::printf("fib20      %.3f s\n", fib(20));
    if (want("fib"))
        std::printf("fib30      %.3f s\n", fib());
    if (want("loop"))
        std::printf("loop10M    %.3f s\n", loop());
    if (want("append"))
        std::printf("append200k %.3f s\n", appends());
    if (want("array"))
        std::printf("array1M    %.3f s\n", array());
    return 0;
}
