// The built-in functions as the global script holds them, called through the
// engine's own call path (method helpers, designators, var arguments).
#include "BuiltinCall.h"

#include "engine/TreeBuilder.h"
#include "engine/builtins/BuiltinRegistration.h"
#include "engine/builtins/ShowMessageHook.h"
#include "engine/language/Declarations.h"

using namespace mbtest;

namespace {

// A designator that calls f with the argument expressions.
template <class... A> std::unique_ptr<TfsDesignator> callOf(Tree& t, TfsCustomVariable* f, A&&... args) {
    // The designator has a single step: a call of f whose arguments are forwarded, so expressions
    // held in unique_ptrs move into it.
    std::vector<Tree::Step> steps;
    steps.push_back(t.call(f, std::forward<A>(args)...));
    return t.dsgn(std::move(steps));
}

class Registration : public CLocaleTest {
protected:
    // The name is looked up only in the global script's own table (FindLocal). The result is null
    // when the name is missing or is not a method helper, and the EXPECT reports which name failed
    // while leaving each caller to decide whether to stop.
    TfsMethodHelper* builtin(const char* name) {
        TfsCustomVariable* v = ScriptGlobalUnit()->FindLocal(QString::fromLatin1(name));
        auto* helper = dynamic_cast<TfsMethodHelper*>(v);
        EXPECT_NE(helper, nullptr) << name;
        return helper;
    }
};

// Every entry in every category table must exist as a helper with the same declaration text and
// category, and with a call-back set. The total of 67 makes any added or dropped entry fail this
// test.
TEST_F(Registration, EveryFunctionIsInTheGlobalScriptWithItsDeclarationAndCategory) {
    int seen = 0;
    for (const BuiltinCategoryInfo& category : builtinCategories())
        for (const BuiltinFunction& f : category.functions) {
            TfsMethodHelper* h = builtin(f.name);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->Syntax(), QString::fromLatin1(f.declaration));
            EXPECT_EQ(h->Category(), category.name) << f.name;
            EXPECT_TRUE(h->OnCallNew()) << f.name;
            ++seen;
        }
    EXPECT_EQ(seen, 67);
    EXPECT_EQ(builtin("VarToStr")->Category(), "ctConv");
}

// For each function the test checks the parameter count, the result type and the position of the
// first var parameter. The result type is compared only when the declaration starts with
// "function", so the result column of a procedure such as Delete is not checked.
TEST_F(Registration, DeclarationsGiveParametersAndResultTypes) {
    struct Case {
        const char* name;
        int params;
        TfsVarType result;
        int firstVar; // index of the first var parameter, -1 for none
    } cases[] = {
        {"IntToStr", 1, fvtString, -1},   {"StrToInt64", 1, fvtInt64, -1},
        {"Format", 2, fvtString, -1},     {"DecodeDate", 4, fvtVariant, 1},
        {"DecodeTime", 5, fvtVariant, 1}, {"Date", 0, fvtFloat, -1},
        {"Delete", 3, fvtVariant, 0},     {"Insert", 3, fvtVariant, 1},
        {"SetLength", 2, fvtVariant, 0},  {"Inc", 2, fvtVariant, 0},
        {"Pi", 0, fvtFloat, -1},          {"VarArrayCreate", 2, fvtVariant, -1},
        {"Chr", 1, fvtChar, -1},          {"IsLeapYear", 1, fvtBool, -1},
        {"Round", 1, fvtInt, -1},
    };
    for (const Case& c : cases) {
        TfsMethodHelper* h = builtin(c.name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Count(), c.params) << c.name;
        if (h->Syntax().startsWith(QLatin1StringView("function"))) {
            EXPECT_EQ(h->Typ(), c.result) << c.name;
        }
        // The loop condition stops at the first var parameter found, so later var parameters, such
        // as DecodeDate's month and day, do not move the index.
        int firstVar = -1;
        for (int i = 0; i < h->Count() && firstVar < 0; ++i)
            if (h->GetParam(i)->IsVarParam())
                firstVar = i;
        EXPECT_EQ(firstVar, c.firstVar) << c.name;
    }
    // Inc's step is optional with a default of 1. The script test below relies on this default
    // when it calls Inc(x).
    TfsParamItem* incr = builtin("Inc")->GetParam(1);
    EXPECT_TRUE(incr->IsOptional());
    EXPECT_EQ(incr->DefValue().toInt32(), 1);
}

// Calling through the helper means setting each parameter with SetValue and then calling GetValue,
// which runs the function.
TEST_F(Registration, CallsThroughTheMethodHelper) {
    TfsMethodHelper* intToStr = builtin("IntToStr");
    intToStr->GetParam(0)->SetValue(Variant(-17));
    EXPECT_EQ(intToStr->GetValue().toString(), "-17");

    // DecodeDate writes the year, month and day into its var parameters 1 to 3, which are read
    // back from the helper after the call. Day 45356 is expected to decode to 2024, 3, 5.
    TfsMethodHelper* decode = builtin("DecodeDate");
    decode->GetParam(0)->SetValue(Variant::fromDate(45356));
    decode->GetValue();
    EXPECT_EQ(decode->GetParam(1)->GetValue().toInt32(), 2024);
    EXPECT_EQ(decode->GetParam(2)->GetValue().toInt32(), 3);
    EXPECT_EQ(decode->GetParam(3)->GetValue().toInt32(), 5);

    // Null becomes empty text instead of raising.
    TfsMethodHelper* varToStr = builtin("VarToStr");
    varToStr->GetParam(0)->SetValue(Variant::null());
    EXPECT_EQ(varToStr->GetValue().toString(), "");
}

// Registering into a separate script means replacing the call-back does not touch the global
// IntToStr that other tests use. The same tree runs twice, and on the second run the new call-back
// answers with the name and its argument, "INTTOSTR:5".
TEST_F(Registration, ACallBackSetAfterRegistrationAnswersTheCalls) {
    // Calls may skip the call-back and reach a function's body directly; a
    // host that replaces the call-back is still the one that answers.
    TfsScript own;
    registerBuiltinFunctions(&own);
    auto* intToStr = dynamic_cast<TfsMethodHelper*>(own.FindLocal(QStringLiteral("IntToStr")));
    ASSERT_NE(intToStr, nullptr);
    Tree t;
    TfsVariable* y = t.var(QStringLiteral("y"), fvtVariant);
    t.assign(t.body(), t.dsgn(y), t.expr({callOf(t, intToStr, t.constant(Variant(5)))}));
    t.run();
    EXPECT_EQ(y->GetValue().toString(), "5");

    intToStr->SetOnCallNew([](ScriptObject*, const HostClass*, const QString& name, TfsMethodHelper& caller) {
        return Variant(name + u':' + caller.GetVParam(0).toString());
    });
    t.run();
    EXPECT_EQ(y->GetValue().toString(), "INTTOSTR:5");
}

// Trace of the run: x goes 5 → 6 (the default step) → 16 → 13. Delete(s, 2, 2) turns "abcdef" into
// "adef", so Copy(s, 2, 3) gives "def" and Length(s) gives 4, making y "def4". The statements run
// in the order they were added, so y sees s after the delete.
TEST_F(Registration, ScriptCallsWithDefaultsAndVarArguments) {
    Tree t;
    TfsVariable* x = t.var(QStringLiteral("x"), fvtInt, Variant(5));
    TfsVariable* s = t.var(QStringLiteral("s"), fvtString, Variant("abcdef"));
    TfsVariable* y = t.var(QStringLiteral("y"), fvtVariant);
    TfsVariable* shown = t.var(QStringLiteral("shown"), fvtVariant);
    // Inc(x); Inc(x, 10); Dec(x, 3); Delete(s, 2, 2); y := Copy(s, 2, 3) + IntToStr(Length(s))
    auto* inc = builtin("Inc");
    auto* dec = builtin("Dec");
    t.callStmt(t.body(), callOf(t, inc, t.of(x),
                                t.constant(inc->GetParam(1)->DefValue()))); // Inc(x): the default filled in
    t.callStmt(t.body(), callOf(t, inc, t.of(x), t.constant(Variant(10))));
    t.callStmt(t.body(), callOf(t, dec, t.of(x), t.constant(Variant(3))));
    t.callStmt(t.body(),
               callOf(t, builtin("Delete"), t.of(s), t.constant(Variant(2)), t.constant(Variant(2))));
    auto copy = callOf(t, builtin("Copy"), t.of(s), t.constant(Variant(2)), t.constant(Variant(3)));
    auto length = callOf(t, builtin("Length"), t.of(s));
    auto text = callOf(t, builtin("IntToStr"), t.expr({std::move(length)}));
    t.assign(t.body(), t.dsgn(y), t.expr({std::move(copy), "+", std::move(text)}));
    // ShowMessage(Format('%d-%s', [x, s]))
    std::vector<QString> messages;
    setShowMessageHook([&](const QString& m) { messages.push_back(m); });
    // Format's second argument is the set expression [x, s]. It is read when ShowMessage runs,
    // after the edits above, which is why the message is "13-adef".
    auto args = std::make_unique<TfsSetExpression>();
    args->AddExpression(t.of(x));
    args->AddExpression(t.of(s));
    auto format = callOf(t, builtin("Format"), t.constant(Variant("%d-%s")), t.expr({std::move(args)}));
    t.callStmt(t.body(), callOf(t, builtin("ShowMessage"), t.expr({std::move(format)})));
    t.assign(t.body(), t.dsgn(shown), t.constant(Variant(1)));
    t.run();
    // The hook is cleared before the assertions so an early ASSERT exit cannot leave it capturing
    // `messages`.
    setShowMessageHook({});

    EXPECT_EQ(x->GetValue().toInt32(), 13);
    EXPECT_EQ(s->GetValue().toString(), "adef");
    EXPECT_EQ(y->GetValue().toString(), "def4");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "13-adef");
}

// A conversion error inside the run comes out of t.run as a script error. Its class is
// EConvertError and its message quotes the input.
TEST_F(Registration, ErrorsReachTheScript) {
    Tree t;
    TfsVariable* r = t.var(QStringLiteral("r"), fvtVariant);
    t.assign(t.body(), t.dsgn(r), t.expr({callOf(t, builtin("StrToInt"), t.constant(Variant("12a")))}));
    EXPECT_EQ(raised([&] { t.run(); }), "EConvertError: '12a' is not a valid integer value");
}

// A host declaration in the tree's main script hides the builtin with the same name, so Find gives
// a different variable from the global one. A name that was not redeclared, such as IntToStr,
// still resolves to the global builtin.
TEST_F(Registration, AHostScriptMayShadowABuiltin) {
    Tree t;
    t.host(QStringLiteral("function ExtractFilePath(const FileName: string): string;"),
           [](ScriptObject*, const HostClass*, const QString&, Variant&) { return Variant("host"); });
    EXPECT_NE(t.main.Find(QStringLiteral("ExtractFilePath")),
              ScriptGlobalUnit()->FindLocal(QStringLiteral("ExtractFilePath")));
    EXPECT_EQ(t.main.Find(QStringLiteral("IntToStr")),
              ScriptGlobalUnit()->FindLocal(QStringLiteral("IntToStr")));
}

} // namespace
