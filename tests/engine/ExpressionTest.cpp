/*
 * Checks TfsExpression trees built with the Tree helpers: values and result types under precedence
 * and associativity, and the position reported for the first type-check failure. It also covers
 * short-circuiting between booleans, in over sets and arrays, strcat, is over a class hierarchy,
 * and how Optimize folds an expression into a compound assignment. Further tests cover single-item
 * expressions, the fixed errors raised by guarded arithmetic, and EvaluateTree, whose walk without
 * recursion must give the same values and the same order of side effects as GetValue.
 */
#include "TreeBuilder.h"

#include "engine/values/VariantOps.h"

#include <gtest/gtest.h>

using namespace mbtest;

TEST(Expressions, PrecedenceAndAssociativity) {
    Tree t;
    struct Case {
        std::unique_ptr<TfsExpression> e;
        Variant expected;
        TfsVarType typ;
    };
    // Notable cases: not binds tighter than and, so not true and false is false; shl binds tighter
    // than or, so 1 shl 4 or 1 is 17; a mixed Int and Int64 sum takes the type of its left
    // operand; / always gives a float.
    Case cases[] = {
        {t.expr({2, "+", 3, "*", 4}), Variant(14), fvtInt},
        {t.expr({"(", 2, "+", 3, ")", "*", 4}), Variant(20), fvtInt},
        {t.expr({10, "-", 4, "-", 3}), Variant(3), fvtInt},
        {t.expr({2, "*", 3, "=", 6}), Variant(true), fvtBool},
        {t.expr({"not", true, "and", false}), Variant(false), fvtBool},
        {t.expr({"not", false, "and", true}), Variant(true), fvtBool},
        {t.expr({7, "/", 2}), Variant(3.5), fvtFloat},
        {t.expr({7, "div", 2}), Variant(3), fvtInt},
        {t.expr({7, "mod", 2}), Variant(1), fvtInt},
        {t.expr({"unminus", 2, "*", 3}), Variant(-6), fvtInt},
        {t.expr({"unminus", "(", 2, "-", 5, ")"}), Variant(3), fvtInt},
        {t.expr({1, "+", 2, "*", "(", 3, "+", 4, ")", "-", 5}), Variant(10), fvtInt},
        {t.expr({"(", "(", 1, "+", 2, ")", ")", "*", "(", 3, ")"}), Variant(9), fvtInt},
        {t.expr({2, "+", 1.5}), Variant(3.5), fvtFloat},
        {t.expr({1.5, "+", 2}), Variant(3.5), fvtFloat},
        {t.expr({Variant(2LL), "+", 1}), Variant(3LL), fvtInt64},
        {t.expr({1, "+", Variant(2LL)}), Variant(3LL), fvtInt}, // the left operand's type
        {t.expr({Variant(4LL), "/", 2}), Variant(2.0), fvtFloat},
        {t.expr({1, "shl", 4, "or", 1}), Variant(17), fvtInt},
        {t.expr({S("ab"), "+", S("c"), "=", S("abc")}), Variant(true), fvtBool},
        {t.expr({S("a"), "<", S("b")}), Variant(true), fvtBool},
        {t.expr({3, ">", 2, "=", true}), Variant(true), fvtBool}, // comparisons associate to the left
    };
    for (Case& c : cases) {
        Variant v = c.e->GetValue();
        EXPECT_EQ(v.varType(), c.expected.varType()) << c.expected.toString().toStdString();
        EXPECT_TRUE(varEquals(v, c.expected))
            << v.toString().toStdString() << " vs " << c.expected.toString().toStdString();
        EXPECT_EQ(c.e->Typ(), c.typ) << c.expected.toString().toStdString();
        // Every case is built from literals and operators only, so none of them can be written to.
        EXPECT_TRUE(c.e->IsReadOnly());
    }
}

TEST(Expressions, TypeCheckFailuresReportTheFirstPosition) {
    Tree t;
    TfsVariable* b = t.var(QStringLiteral("b"), fvtBool, Variant(true));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtString, S("x"));
    using Build = std::function<void(QString*)>;
    struct Case {
        Build build;
        const char* pos; // "" when the check passes
    };
    // Each builder returns the first failing position through the pointer; booleans used with in
    // over a boolean set, +, - on text and strcat with an integer right operand are refused, while
    // text in a text set and and-not between booleans pass.
    const Case cases[] = {
        {[&](QString* p) {
             t.expr({S("a"), "+", 1}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({1, "+", S("a")}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({t.dsgn(b), "in", t.set({true})}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({t.dsgn(b), "+", 1}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({t.dsgn(s), "-", S("a")}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({t.dsgn(s), "strcat", 1}, p);
         },
         "1:2"},
        {[&](QString* p) {
             t.expr({1, "+", 2, "*", S("x"), "+", 1}, p);
         },
         "1:4"}, // deepest, leftmost
        {[&](QString* p) {
             t.expr({"not", S("x")}, p);
         },
         "1:1"},
        {[&](QString* p) {
             t.expr({t.dsgn(s), "in", t.set({S("a"), S("b")})}, p);
         },
         ""},
        {[&](QString* p) {
             t.expr({t.dsgn(b), "and", "not", t.dsgn(b)}, p);
         },
         ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Starts as "unset" so that a passing check has to overwrite it with an empty string to
        // match "".
        QString pos = QStringLiteral("unset");
        c.build(&pos);
        EXPECT_EQ(pos, QString::fromLatin1(c.pos)) << "case " << i++;
    }
}

TEST(Expressions, ShortCircuitOnlyBetweenBooleans) {
    Tree t;
    int calls = 0;
    TfsMethodHelper* f = t.host(QStringLiteral("function F: Boolean"),
                                [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                    ++calls;
                                    return Variant(true);
                                });
    TfsMethodHelper* v = t.host(QStringLiteral("function V: Variant"),
                                [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                    ++calls;
                                    return Variant(true);
                                });
    TfsVariable* vf = t.var(QStringLiteral("vf"), fvtVariant, Variant(false));
    // false and F and true or F are both decided by their left side, so F is not called.
    EXPECT_EQ(t.expr({false, "and", t.dsgn(f)})->GetValue().rawBool(), false);
    EXPECT_EQ(t.expr({true, "or", t.dsgn(f)})->GetValue().rawBool(), true);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t.expr({true, "and", t.dsgn(f)})->GetValue().rawBool(), true);
    EXPECT_EQ(calls, 1);
    // A Variant operand: both sides run.
    EXPECT_EQ(t.expr({t.dsgn(vf), "and", t.dsgn(v)})->GetValue().rawBool(), false);
    EXPECT_EQ(calls, 2);
}

TEST(Expressions, InOverSetsAndArrays) {
    Tree t;
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt);
    TfsVariable* arr = t.var(QStringLiteral("arr"), fvtVariant);
    auto member = [&](int value) {
        x->SetValue(Variant(value));
        auto s = std::make_unique<TfsSetExpression>();
        s->AddExpression(t.constant(Variant(1)));
        s->AddExpression(t.constant(Variant(3)));
        // The range marker joins the expressions on either side of it, so the set reads [1, 3..5,
        // 9]: 4 is in it and 6 is not.
        s->AddRangeMarker();
        s->AddExpression(t.constant(Variant(5)));
        s->AddExpression(t.constant(Variant(9)));
        return t.expr({t.dsgn(x), "in", std::move(s)})->GetValue().rawBool();
    };
    struct Case {
        int value;
        bool in;
    };
    const Case cases[] = {{1, true}, {2, false}, {3, true}, {4, true},
                          {5, true}, {6, false}, {9, true}, {10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(member(c.value), c.in) << c.value;
    // The same membership over an array value (a set's value has Null for a range).
    arr->SetValue(Variant::fromList({Variant(1), Variant(3), Variant::null(), Variant(5), Variant(9)}));
    for (const Case& c : cases) {
        x->SetValue(Variant(c.value));
        EXPECT_EQ(t.expr({t.dsgn(x), "in", t.dsgn(arr)})->GetValue().rawBool(), c.in) << c.value;
    }
}

TEST(Expressions, StrCatConvertsOnlyAfterText) {
    Tree t;
    TfsVariable* s = t.var(QStringLiteral("s"), fvtVariant, S("ab"));
    // strcat turns the right operand into text only when the left is text ("ab" and 1 give "ab1");
    // between two integers it adds, giving 3.
    EXPECT_EQ(t.expr({t.dsgn(s), "strcat", 1})->GetValue().rawString(), QStringLiteral("ab1"));
    EXPECT_EQ(t.expr({1, "strcat", 2})->GetValue().rawInt(), 3);
    EXPECT_EQ(s->GetValue().rawString(), QStringLiteral("ab")); // the variable is untouched
}

namespace {

class Animal : public ScriptObject {};
class Dog : public Animal {};

const HostClass& animalClass() {
    static HostClass c(std::in_place_type<Animal>, QStringLiteral("TAnimal"), nullptr);
    return c;
}
const HostClass& dogClass() {
    static HostClass c(std::in_place_type<Dog>, QStringLiteral("TDog"), &animalClass());
    return c;
}

} // namespace

TEST(Expressions, IsTestsTheClass) {
    Tree t;
    TfsClassVariable* animal = t.main.AddClass(&animalClass(), QString());
    // TDog is registered with TAnimal as its ancestor, so a Dog is also a TAnimal.
    TfsClassVariable* dog = t.main.AddClass(&dogClass(), QStringLiteral("TAnimal"));
    TfsVariable* o = t.var(QStringLiteral("o"), fvtVariant);
    Animal a;
    Dog d;
    auto is = [&](const Variant& obj, TfsClassVariable* cls) {
        o->SetValue(obj);
        QString pos;
        auto e = t.expr({t.dsgn(o), "is", t.dsgn(cls)}, &pos);
        EXPECT_TRUE(pos.isEmpty());
        return e->GetValue().rawBool();
    };
    EXPECT_TRUE(is(Variant::fromObject(&d), animal));
    EXPECT_TRUE(is(Variant::fromObject(&d), dog));
    EXPECT_FALSE(is(Variant::fromObject(&a), dog));
    // 0 is the nil object and gives false; any other non-object value such as 77 raises
    // EInvalidPointer.
    EXPECT_FALSE(is(Variant(0), animal)); // nil is no class
    EXPECT_EQ(raised([&] { is(Variant(77), animal); }),
              QStringLiteral("EInvalidPointer: Invalid object reference"));
}

TEST(Expressions, OptimizeRecognisesCompoundAssignments) {
    Tree t;
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(5));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtString, S("a"));
    TfsVariable* v = t.var(QStringLiteral("v"), fvtVariant, Variant(5));
    TfsVariable* c = t.var(QStringLiteral("c"), fvtChar, S("b"));
    TfsVariable* y = t.var(QStringLiteral("y"), fvtInt, Variant(2));
    struct Case {
        TfsCustomVariable* target;
        std::unique_ptr<TfsExpression> e;
        const char* op;
        Variant rest; // value of what remains
    };
    // Optimize returns the operator when the target is an operand it can fold out, leaving rest as
    // the value of what remains. It returns a blank when nothing is folded, and then the whole
    // expression is kept: 2 - x stays 2 - 5 = -3, x div 2 stays 5 div 2 = 2, and text before s
    // keeps its order ("za").
    Case cases[] = {
        {x, t.expr({t.dsgn(x), "+", 1}), "+", Variant(1)},
        {x, t.expr({1, "+", t.dsgn(x)}), "+", Variant(1)},
        {x, t.expr({2, "-", t.dsgn(x)}), " ", Variant(-3)},
        {x, t.expr({t.dsgn(x), "-", 2}), "-", Variant(2)},
        {x, t.expr({3, "*", t.dsgn(x)}), "*", Variant(3)},
        {x, t.expr({t.dsgn(x), "/", 2}), "/", Variant(2)},
        {x, t.expr({t.dsgn(y), "+", 1}), " ", Variant(3)},
        {x, t.expr({t.dsgn(x), "div", 2}), " ", Variant(2)},
        {s, t.expr({S("z"), "+", t.dsgn(s)}), " ", S("za")},
        {s, t.expr({t.dsgn(s), "+", S("z")}), "+", S("z")},
        {v, t.expr({1, "+", t.dsgn(v)}), " ", Variant(6)},
        {c, t.expr({S("a"), "+", t.dsgn(c)}), " ", S("ab")},      // a Char target keeps its order
        {s, t.expr({t.dsgn(s), "strcat", S("z")}), " ", S("az")}, // concatenation is never folded
    };
    for (Case& k : cases) {
        auto target = t.dsgn(k.target);
        QString op = k.e->Optimize(target.get());
        EXPECT_EQ(op, QString::fromLatin1(k.op)) << k.rest.toString().toStdString();
        EXPECT_TRUE(varEquals(k.e->GetValue(), k.rest)) << k.rest.toString().toStdString();
    }
    // The expression keeps the type computed for it as written.
    auto e = t.expr({t.dsgn(x), "+", 1.5});
    auto target = t.dsgn(x);
    EXPECT_EQ(e->Optimize(target.get()), QStringLiteral("+"));
    EXPECT_EQ(e->Typ(), fvtFloat);
}

TEST(Expressions, SingleItemAndWritingThrough) {
    Tree t;
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(5));
    auto e = t.expr({t.dsgn(x)});
    // A lone variable is its own single item, and writing to the expression writes to that
    // variable.
    EXPECT_EQ(e->SingleItem(), x);
    EXPECT_FALSE(e->IsReadOnly());
    e->SetValue(Variant(9));
    EXPECT_EQ(x->GetValue().rawInt(), 9);
    auto k = t.expr({7});
    ASSERT_NE(k->SingleItem(), nullptr);
    EXPECT_EQ(k->SingleItem()->GetValue().rawInt(), 7);
    // A literal is read-only, so the write leaves its value at 7.
    k->SetValue(Variant(1)); // read-only: ignored
    EXPECT_EQ(k->GetValue().rawInt(), 7);
    EXPECT_EQ(t.expr({1, "+", 2})->SingleItem(), nullptr);
    // An empty expression is of type Variant and evaluates to an empty variant.
    auto empty = t.expr({});
    EXPECT_EQ(empty->Typ(), fvtVariant);
    EXPECT_TRUE(empty->GetValue().isEmpty());
}

TEST(Expressions, GuardedOperationsRaiseFixedErrors) {
    Tree t;
    struct Case {
        std::unique_ptr<TfsExpression> e;
        const char* error;
    };
    // A row with an empty error must raise nothing: INT32_MIN mod -1 is allowed, while the same
    // div overflows, and dividing 1e10 by 3 with div is out of range.
    Case cases[] = {
        {t.expr({INT32_MIN, "div", -1}), "EIntOverflow: Integer overflow"},
        {t.expr({INT32_MIN, "mod", -1}), ""},
        {t.expr({1, "div", 0}), "EDivByZero: Division by zero"},
        {t.expr({1, "/", 0}), "EZeroDivide: Floating point division by zero"},
        {t.expr({Variant(INT64_MAX), "+", 1}), "EIntOverflow: Integer overflow"},
        {t.expr({1e10, "div", 3}), "ERangeError: Range check error"},
        {t.expr({1, "shl", 40}), ""},
    };
    for (Case& c : cases)
        EXPECT_EQ(raised([&] { c.e->GetValue(); }), QString::fromLatin1(c.error)) << c.error;
    // The shift count is taken modulo 32, so 1 shl 40 shifts by 8 and gives 256.
    EXPECT_EQ(t.expr({1, "shl", 40})->GetValue().rawInt(), 256);
    // Negating INT32_MIN does not fit an integer, so the result becomes the double 2147483648.0.
    Variant neg = t.expr({"unminus", INT32_MIN})->GetValue();
    EXPECT_EQ(neg.varType(), varDouble);
    EXPECT_EQ(neg.rawDouble(), 2147483648.0);
}

// A tree too deep to recurse is walked with a stack of its own; every kind of
// operator must read the same operands in the same order and give the same
// value that way. With recursion height 0 the walk takes every operator apart.
TEST(Expressions, TheWalkWithoutRecursionMatchesGetValue) {
    Tree t;
    QString calls;
    // Appends each argument's text to calls, or N for Null, and returns it, so calls records the
    // order in which operands are evaluated.
    auto logged = [&calls](Variant& args) {
        const Variant n = args.arrayElement(0);
        calls += n.isNull() ? QStringLiteral("N") : n.toString();
        return n;
    };
    TfsMethodHelper* p = t.host(QStringLiteral("function P(N: Variant): Variant"),
                                [&](ScriptObject*, const HostClass*, const QString&, Variant& a) { return logged(a); });
    TfsMethodHelper* b =
        t.host(QStringLiteral("function B(N: Integer): Boolean"),
               [&](ScriptObject*, const HostClass*, const QString&, Variant& a) { return Variant(logged(a).toBool()); });
    TfsMethodHelper* list = t.host(QStringLiteral("function List: Variant"),
                                   [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                       calls += QLatin1Char('L');
                                       return Variant::fromList({Variant(1), Variant(3), Variant::null(), Variant(5)});
                                   });
    // A designator that calls fn with one constant argument, so each use evaluates that argument
    // once and logs it.
    auto callOf = [&](TfsMethodHelper* fn, const Variant& n) {
        std::vector<Tree::Step> steps;
        steps.push_back(t.call(fn, t.constant(n)));
        return t.dsgn(std::move(steps));
    };
    auto P = [&](const Variant& n) { return callOf(p, n); };
    auto B = [&](int n) { return callOf(b, Variant(n)); };

    // Each operator kind appears at least once, including the short-circuit, Variant and strcat
    // cases whose side effects depend on the order of evaluation.
    std::unique_ptr<TfsExpression> cases[] = {
        t.expr({P(1), "+", P(2), "*", P(3), "-", P(4)}),
        t.expr({P(7), "div", P(2), "+", P(7), "mod", P(4), "xor", P(1), "shl", 3, "shr", 1}),
        t.expr({P(7), "/", P(2), ">", P(3), "=", true}),
        t.expr({P(2), "<", P(3), "and", P(3), "<=", P(3), "or", P(4), "<>", P(4)}),
        t.expr({P(2), ">=", P(3)}),
        t.expr({B(0), "and", B(1)}), // the right side is skipped
        t.expr({B(1), "and", B(0), "and", B(1)}),
        t.expr({B(1), "or", B(0)}),
        t.expr({B(0), "or", B(0), "or", B(2)}),
        t.expr({P(0), "and", P(1)}), // Variants: both sides run
        t.expr({P(0), "or", P(6)}),
        t.expr({"not", B(0), "and", "not", P(2)}),
        t.expr({"unminus", P(3), "*", "unminus", "(", P(1), "-", P(5), ")"}),
        t.expr({P(4), "in", t.set({Variant(1), Variant(3), Variant(6)}, true)}),
        t.expr({P(4), "in", t.dsgn(list)}), // the array is read before the value
        t.expr({P(2), "in", t.dsgn(list)}),
        t.expr({P(S("ab")), "strcat", P(1), "strcat", P(S("c"))}),
        t.expr({P(1), "strcat", P(2)}),
        t.expr({S("x"), "+", P(S("y")), "+", S("z"), "+", P(S("w"))}),
        t.expr({P(Variant::null()), "+", P(1)}),
    };
    int i = 0;
    for (auto& e : cases) {
        SCOPED_TRACE(i++);
        calls.clear();
        // GetValue gives the reference value and the reference call log.
        const Variant expected = e->GetValue();
        const QString expectedCalls = calls;
        for (int round = 0; round < 2; ++round) { // a text grown in place leaves its operands alone
            calls.clear();
            // A recursion height of 0 makes the walk handle every operator with its own stack
            // rather than by recursion.
            const Variant walked = TfsExpression::EvaluateTree(e->Top(), 0);
            EXPECT_EQ(walked.varType(), expected.varType());
            EXPECT_TRUE(varCompare(walked, expected) == 0)
                << walked.toString().toStdString() << " vs " << expected.toString().toStdString();
            EXPECT_EQ(calls, expectedCalls);
        }
    }
    // B(0) and B(1) is false and only the left call is made, giving the log "0".
    EXPECT_EQ(cases[5]->GetValue().rawBool(), false);
    calls.clear();
    TfsExpression::EvaluateTree(cases[5]->Top(), 0);
    EXPECT_EQ(calls, QStringLiteral("0"));
    calls.clear();
    TfsExpression::EvaluateTree(cases[14]->Top(), 0);
    // The list is read before the value it is searched for, giving "L4".
    EXPECT_EQ(calls, QStringLiteral("L4"));
    // Concatenating text literals with logged calls gives xyzw.
    EXPECT_EQ(TfsExpression::EvaluateTree(cases[18]->Top(), 0).rawString(), QStringLiteral("xyzw"));
}
