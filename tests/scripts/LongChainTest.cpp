// Long flat chains of binary operators (1 + 1 + ... + 1): the tree of a
// left-associative chain is as deep as the chain is long, and every pass over
// it (building, typing, evaluating, freeing) must cope with any length in
// every place an expression can stand. The programs are generated here.

#include "ScriptHost.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// count copies of item joined by op ("1 + 1 + 1").
QString chain(const QString& item, const QString& op, int count) {
    QString text;
    text.reserve(static_cast<qsizetype>(count) * (item.size() + op.size() + 2));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(' ') + op + QLatin1Char(' ');
        text += item;
    }
    return text;
}

QString chain(const char* item, const char* op, int count) {
    return chain(QString::fromLatin1(item), QString::fromLatin1(op), count);
}

constexpr int kLong = 200000;
constexpr int kMany = 50000;

struct Case {
    const char* name;
    QString source;
    QStringList log;
};

std::vector<Case> cases() {
    const QString head = QStringLiteral(
        "var x, i: Integer; b, t: Boolean; s: String; v: Variant;\n"
        "function F: Boolean; begin Log('F called'); Result := True; end;\n");
    return {
        {"plus", head + "begin x := " + chain("1", "+", kLong) + "; Log(IntToStr(x)); end.", {"200000"}},
        {"minus", head + "begin x := " + chain("1", "-", kMany) + "; Log(IntToStr(x)); end.", {"-49998"}},
        {"times after a sum",
         head + "begin x := (" + chain("1", "+", kMany) + ") * 2; Log(IntToStr(x)); end.",
         {"100000"}},
        {"mul and div",
         head + "begin x := 3 * " + chain("2 div 2", "*", kMany) + "; Log(IntToStr(x)); end.",
         {"3"}},
        {"and", head + "begin t := True; b := " + chain("t", "and", kMany) + "; Log(BoolToStr(b)); end.", {"-1"}},
        // Between Booleans the right side is skipped when the left decides,
        // at every level of the chain.
        {"and skips",
         head + "begin b := False and " + chain("F", "and", kMany) + "; Log(BoolToStr(b)); end.",
         {"0"}},
        {"or skips", head + "begin b := True or " + chain("F", "or", kMany) + "; Log(BoolToStr(b)); end.", {"-1"}},
        {"or reads on",
         head + "begin b := " + chain("False", "or", kMany) + " or F; Log(BoolToStr(b)); end.",
         {"F called", "-1"}},
        {"text",
         head + "begin s := " + chain("'ab'", "+", kMany) + "; Log(IntToStr(Length(s))); end.",
         {"100000"}},
        {"variant", head + "begin v := 2; v := " + chain("v", "+", kMany) + "; Log(VarToStr(v)); end.", {"100000"}},
        {"comparison on top",
         head + "begin b := " + chain("1", "+", kMany) + " = 50000; Log(BoolToStr(b)); end.",
         {"-1"}},
        {"in on top",
         head + "begin b := " + chain("1", "+", kMany) + " in [1, 49999..50001]; Log(BoolToStr(b)); end.",
         {"-1"}},
        {"constant",
         "const C = " + chain("2", "+", kMany) + ";\nbegin Log(IntToStr(C)); end.",
         {"100000"}},
        {"until condition",
         head + "begin i := 0; repeat i := i + 1 until " + chain("i", "+", kMany) +
             " > 100000; Log(IntToStr(i)); end.",
         {"3"}},
        {"branch that never runs",
         head + "begin x := 1; if x = 2 then x := " + chain("x", "+", kMany) + "; Log(IntToStr(x)); end.",
         {"1"}},
        {"in a routine called twice",
         head + "function Sum(a: Integer): Integer; begin Result := a + " + chain("1", "+", kMany) +
             "; end;\nbegin Log(IntToStr(Sum(0))); Log(IntToStr(Sum(10))); end.",
         {"50000", "50010"}},
        {"argument", head + "begin Log(IntToStr(" + chain("1", "+", kMany) + ")); end.", {"50000"}},
    };
}

TEST(LongChains, CompileAndRunWherever) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ScriptHost host;
        ASSERT_TRUE(host.compile(c.source)) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString());
        EXPECT_EQ(host.log, c.log);
    }
}

TEST(LongChains, TheFailingOperatorOfALongChainIsReported) {
    // The operand that does not fit comes last: the top of the tree fails.
    ScriptHost host;
    const QString source = "var x: Integer;\nbegin\n  x := " + chain("1", "+", kMany) + "\n    + 'a';\nend.";
    ASSERT_FALSE(host.compile(source));
    EXPECT_EQ(compileError(host.script), QStringLiteral("Incompatible types @ 4:6"));
}

TEST(LongChains, ARunTimeErrorDeepInAChainIsCatchable) {
    ScriptHost host;
    const QString source = "var x, z: Integer;\nbegin\n  z := 0;\n  try\n    x := 1 div z + " +
                           chain("1", "+", kMany) + ";\n  except\n    Log(ExceptionMessage);\n  end;\nend.";
    ASSERT_TRUE(host.compile(source)) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Division by zero")});
}

} // namespace
