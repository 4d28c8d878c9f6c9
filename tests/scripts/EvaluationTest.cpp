// What the evaluator's short cuts must leave as the general path has it: a
// variable with a host hook is read through the hook wherever it stands, and
// compound assignments read the target before the source, overflow as the
// operators do and store what the variable's category takes.

#include "ScriptHost.h"

#include "engine/items/TfsCustomVariable.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

const QString kTxt = QStringLiteral("function Txt(V: Variant): String;\nbegin\n  Result := V;\nend;\n\n");

TEST(Evaluation, AHookedVariableIsReadThroughItsHookEverywhere) {
    ScriptHost host;
    // X reads as its stored value plus 100; the other variables as stored.
    host.script.OnGetVarValue = [](const QString& name, TfsVarType, const Variant& stored) {
        return name.compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0 ? Variant(stored.toInt32() + 100)
                                                                          : Variant::null();
    };
    ASSERT_TRUE(host.compile(kTxt + QStringLiteral("var X, Y, I, N: Integer;\n"
                                                   "begin\n"
                                                   "  X := 1;\n"
                                                   "  Y := X + 1;\n"
                                                   "  Log('sum ' + Txt(Y) + ' ' + Txt(2 * X));\n"
                                                   "  if X > 50 then Log('condition sees the hook');\n"
                                                   "  if (X > 50) and (Y > 50) then Log('both sides too');\n"
                                                   "  X := X + 2;\n"
                                                   "  X := X - 1;\n"
                                                   "  N := 0;\n"
                                                   "  for I := 1 to 3 do\n"
                                                   "    N := N + X;\n"
                                                   "  Log('compound ' + Txt(X) + ' ' + Txt(N));\n"
                                                   "end.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    // X := X + 2 reads 101 and stores 103; X := X - 1 reads 203 and stores
    // 202, which reads as 302.
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("sum 102 202"), QStringLiteral("condition sees the hook"),
                                     QStringLiteral("both sides too"), QStringLiteral("compound 302 906")}));
    TfsCustomVariable* x = host.script.FindLocal(QStringLiteral("X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->PValue().rawInt(), 202);
}

TEST(Evaluation, CompoundAssignmentsOfWholeNumbers) {
    struct Case {
        const char* body; // statements after the declarations
        const char* logged;
        const char* error; // the error that ends the run, or ""
    };
    const Case cases[] = {
        // The target is read before the source, which changes it.
        {"I := 5; I := I + Bump(); Log(Txt(I));", "6", ""},
        {"I := 5; I := I - Bump(); Log(Txt(I));", "4", ""},
        {"I := 5; I := I * Bump(); Log(Txt(I));", "5", ""},
        // At the limits of 32 bits: a Variant takes the float the operator
        // gives, an Integer does not.
        {"V := 2147483647; V := V + 1; Log(Txt(V) + ' ' + Txt(VarType(V)));", "2147483648 5", ""},
        {"V := -2147483647; V := V - 2; Log(Txt(V) + ' ' + Txt(VarType(V)));", "-2147483649 5", ""},
        {"V := 65536; V := V * 65536; Log(Txt(V) + ' ' + Txt(VarType(V)));", "4294967296 5", ""},
        {"I := 2147483646; I := I + 1; Log(Txt(I));", "2147483647", ""},
        {"I := 2147483647; I := I + 1; Log('not reached');", "", "ERangeError: Range check error"},
        // Division gives a float that an Integer cannot store as it is.
        {"V := 7; V := V / 2; Log(Txt(V));", "3.5", ""},
        {"D := 1; D := D + 2; Log(Txt(D) + ' ' + Txt(VarType(D)));", "3 5", ""},
        // A Variant holding a text adds as the operators add it.
        {"V := '12'; V := V + 1; Log(Txt(V) + ' ' + Txt(VarType(V)));", "13 5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(kTxt + QStringLiteral("var I: Integer;\nV: Variant;\nD: Double;\n\n"
                                                       "function Bump: Integer;\nbegin\n  I := 100;\n"
                                                       "  Result := 1;\nend;\n\nbegin\n  ") +
                                 QString::fromUtf8(c.body) + QStringLiteral("\nend.")))
            << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString::fromUtf8(c.error));
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

} // namespace
