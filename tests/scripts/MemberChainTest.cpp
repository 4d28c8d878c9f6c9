// Paths through members of host objects (DS.Fields[0].AsInteger): read and
// assigned with every step's object checked, each step's arguments evaluated
// once and in order, Boolean properties giving True or False, and a host
// that replaces a member's call-back answering the calls made after that.

#include "ScriptHost.h"
#include "tests/support/TestSupport.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/modules/ScriptModules.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// A data set DS of Id (integer) and Name (string) with one record being
// appended, and a string list L.
QString program(const char* decls, const char* body) {
    return QStringLiteral("var DS: TDataSet;\nL: TStringList;\nI: Integer;\n") + QString::fromUtf8(decls) +
           QStringLiteral("\nbegin\n"
                          "  L := TStringList.Create;\n"
                          "  DS := TDataSet.Create(nil);\n"
                          "  DS.FieldDefs.Add('Id', ftInteger, 0, False);\n"
                          "  DS.FieldDefs.Add('Name', ftString, 20, False);\n"
                          "  DS.Open;\n"
                          "  DS.Append;\n  ") +
           QString::fromUtf8(body) + QStringLiteral("\n  DS.Free;\n  L.Free;\nend.");
}

TEST(MemberChains, PathsThroughMembersReadAndAssign) {
    struct Case {
        const char* decls;
        const char* body;
        const char* logged;
        const char* error; // class and message of the error that left the script
    };
    const Case cases[] = {
        // Through a property, the default indexed property and a property of
        // the field; by a method that finds the field.
        {"", "DS.Fields[0].AsInteger := 7; DS.FieldByName('Name').AsString := 'x';"
             " Log(IntToStr(DS.Fields[0].AsInteger) + DS.Fields[1].AsString + DS.Fields[1].DisplayName);",
         "7xName", ""},
        // An index computed from the path's own values.
        {"", "for I := 0 to DS.FieldCount - 1 do DS.Fields[I].AsString := IntToStr(I + 4);"
             " Log(DS.Fields[DS.Fields[0].AsInteger - 4].AsString + DS.Fields[DS.FieldCount - 1].AsString);",
         "45", ""},
        // A Boolean property is True or False.
        {"", "if DS.Fields[1].IsNull then Log('null'); DS.Fields[1].AsString := 'a';"
             " if not DS.Fields[1].IsNull then Log('set');",
         "null|set", ""},
        // Each argument is evaluated once, before the member is called.
        {"function Idx(K: Integer): Integer;\nbegin Log('idx ' + IntToStr(K)); Result := K; end;",
         "DS.Fields[Idx(1)].AsString := 'y'; Log(DS.Fields[Idx(1)].AsString);", "idx 1|idx 1|y", ""},
        // The value assigned is computed before the path is walked.
        {"function Val: String;\nbegin Log('val'); DS.Fields[0].AsInteger := 9; Result := 'v'; end;",
         "DS.Fields[0].AsInteger := 1; DS.Fields[1].AsString := Val;"
         " Log(DS.Fields[1].AsString + IntToStr(DS.Fields[0].AsInteger));",
         "val|v9", ""},
        // Two steps: a property of the object in the variable.
        {"", "L.Sorted := True; L.Text := 'b' + #13#10 + 'a'; Log(L.CommaText + IntToStr(Length(L.Strings[1])));",
         "a,b1", ""},
        // What a step gives is checked by the next step.
        {"", "DS.Fields[2].AsString := 'x';", "", "EListError: List index out of bounds (2)"},
        {"", "Log(DS.Fields[-1].AsString);", "", "EListError: List index out of bounds (-1)"},
        {"", "Log(DS.FieldByName('None').AsString);", "", "EDatabaseError: Field 'None' not found"},
        {"", "L.AddObject('a', L); L.Add('b'); Log(L.Objects[0].ClassName); L.Objects[1].Free;"
             " Log(L.Objects[1].ClassName);",
         "TStringList", "EInvalidPointer: Invalid object reference (nil)"},
        {"", "DS.Free; Log('freed'); DS.Fields[0].AsInteger := 1;", "freed",
         "EInvalidPointer: Invalid object reference"},
        // A field converts what it is given.
        {"", "DS.Fields[0].AsString := 'nine';", "", "EConvertError: 'nine' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptHost host;
        ASSERT_TRUE(host.compile(program(c.decls, c.body))) << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QString::fromUtf8(c.error));
        EXPECT_EQ(host.log.join(QLatin1Char('|')), QString::fromUtf8(c.logged));
    }
}

TEST(MemberChains, ACallBackSetAfterTheFirstCallsAnswersTheNextOnes) {
    mb::TfsClassVariable* fields = mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TFields"));
    ASSERT_NE(fields, nullptr);
    auto* item = dynamic_cast<mb::TfsMethodHelper*>(fields->DefProperty());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->DirectMember(), nullptr);
    const mb::TfsMethodHelper::MemberBody body = item->DirectMember();
    const mb::TfsCallMethodEvent onCall = item->OnCall();
    const mb::TfsCallMethodNewEvent onCallNew = item->OnCallNew();

    ScriptHost host;
    ASSERT_TRUE(host.compile(program("", "for I := 0 to 1 do DS.Fields[I].AsString := IntToStr(I + 3);"
                                         " Log(DS.Fields[0].AsString + DS.Fields[1].AsString);")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log.join(QLatin1Char('|')), QStringLiteral("34"));

    // The replacement gives no field: the step after it finds nil.
    QStringList seen;
    item->SetOnCall([&seen](mb::ScriptObject*, const mb::HostClass*, const QString& name, mb::Variant& args) {
        seen << name + u':' + args.arrayElement(0).toString();
        return mb::Variant(0);
    });
    host.log.clear();
    const QString error = host.run();
    item->SetOnCall(onCall);
    if (onCallNew)
        item->SetOnCallNew(onCallNew);
    item->SetDirectMember(body);

    EXPECT_EQ(error, QStringLiteral("EInvalidPointer: Invalid object reference (nil)"));
    EXPECT_EQ(seen.join(QLatin1Char('|')), QStringLiteral("FIELDS.GET:0"));
}

} // namespace
