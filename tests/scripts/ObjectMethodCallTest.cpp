// Calls of a host class's methods on an object in a variable: the object is
// checked at every call (nil, freed, of another class), an argument keeps the
// value it was evaluated to however the body takes it, a literal stays what it
// was from call to call, and a host that replaces a method's call-back
// answers the calls made after that.

#include "ScriptHost.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/modules/ScriptModules.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

QString program(const char* body) {
    return QStringLiteral("var L, M: TStringList;\nS: String;\nI: Integer;\nC: TCounter;\nV: Variant;\n\n"
                          "begin\n  L := TStringList.Create;\n  ") +
           QString::fromUtf8(body) + QStringLiteral("\n  L.Free;\nend.");
}

TEST(ObjectMethodCalls, StringListCallsGiveTheirResultsAndErrors) {
    struct Case {
        const char* body;
        const char* logged;
        const char* error; // class and message of the error that left the script
    };
    const Case cases[] = {
        // A literal argument the body keeps, read in a loop.
        {"for I := 1 to 3 do L.Add('k'); Log(L.CommaText);", "k,k,k", ""},
        // A variable argument stays the variable's; a computed one is the list's own count.
        {"S := 'ab'; L.Add(S); L.Add(S + 'c'); L.Add(S); Log(S + ' ' + L.CommaText);", "ab ab,abc,ab", ""},
        {"L.Add(IntToStr(L.Count)); L.Add(IntToStr(L.Count)); Log(L.CommaText);", "0,1", ""},
        {"for I := 1 to 3 do Log(IntToStr(L.Add(Format('%d', [I * 7]))));", "0|1|2", ""},
        // Sorted lists: where lines go, equal lines by the duplicates setting.
        {"L.Sorted := True; L.Add('b'); L.Add('A');"
         " Log(IntToStr(L.Add('a')) + ' ' + IntToStr(L.IndexOf('B')) + ' ' + L.CommaText);",
         "0 1 A,b", ""},
        {"L.Sorted := True; L.Duplicates := dupAccept; L.Add('b'); L.Add('A');"
         " Log(IntToStr(L.Add('a')) + ' ' + L.CommaText);",
         "1 A,a,b", ""},
        {"L.Sorted := True; L.Duplicates := dupError; L.Add('b'); L.Add('B'); Log('added');", "",
         "EStringListError: String list does not allow duplicates"},
        {"L.Add('a'); Log(L[3]);", "", "EStringListError: List index out of bounds (3)"},
        // An object attached to a line.
        {"C := TCounter.Create; L.AddObject('x', C); L.Add('y'); if L.Objects[0] = C then"
         " Log(IntToStr(L.IndexOfObject(C)) + L[0]); C.Free;",
         "0x", ""},
        // The object of each call is checked.
        {"M := nil; M.Free; Log('nil freed');", "nil freed", ""},
        {"M := nil; M.Add('x');", "", "EInvalidPointer: Invalid object reference (nil)"},
        {"M := TStringList.Create; M.Add('x'); M.Free; M.Add('y');", "",
         "EInvalidPointer: Invalid object reference"},
        {"C := TCounter.Create; V := C; M := V; Log('assigned'); M.Add('x');", "assigned",
         "EInvalidCast: Invalid class typecast"},
        {"M := L; L := nil; Log(IntToStr(M.Add('m'))); L := M; L.Add('n'); Log(M.CommaText);", "0|m,n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(program(c.body))) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString::fromUtf8(c.error));
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

TEST(ObjectMethodCalls, ACallBackSetAfterTheFirstCallsAnswersTheNextOnes) {
    mb::TfsClassVariable* strings = mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TStrings"));
    ASSERT_NE(strings, nullptr);
    auto* add = dynamic_cast<mb::TfsMethodHelper*>(strings->Find(QStringLiteral("Add")));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->DirectMember(), nullptr);
    const mb::TfsMethodHelper::MemberBody body = add->DirectMember();
    const mb::TfsCallMethodEvent onCall = add->OnCall();
    const mb::TfsCallMethodNewEvent onCallNew = add->OnCallNew();

    ScriptHost host;
    ASSERT_TRUE(host.compile(program("for I := 1 to 2 do Log(IntToStr(L.Add('k' + IntToStr(I))));")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log.join(QLatin1Char('|')), QStringLiteral("0|1"));

    QStringList seen;
    add->SetOnCall(
        [&seen](mb::ScriptObject* o, const mb::HostClass*, const QString& name, mb::Variant& args) {
            seen << name + u':' + args.arrayElement(0).toString() + (o != nullptr ? "" : " without object");
            return mb::Variant(-5);
        });
    host.log.clear();
    const QString error = host.run();
    // The method as it was, for the tests after this one.
    add->SetOnCall(onCall);
    if (onCallNew)
        add->SetOnCallNew(onCallNew);
    add->SetDirectMember(body);

    EXPECT_EQ(error, QString());
    EXPECT_EQ(host.log.join(QLatin1Char('|')), QStringLiteral("-5|-5"));
    EXPECT_EQ(seen.join(QLatin1Char('|')), QStringLiteral("ADD:k1|ADD:k2"));
}

} // namespace
