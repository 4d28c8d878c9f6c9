// Builders that the PascalScript grammar never reaches, fed with an
// intermediate form written by hand (as the C-like and Basic-like syntaxes
// produce it): type first with aliases, return, reference parameters marked
// per name, compound assignments, increments, counted loops with a step,
// three-part loops, loops that repeat while their condition holds, object
// creation and deletion, a routine declared inside a statement; and names
// that need no declaration.

#include "ScriptHost.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/language/LanguageRegistry.h"

#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

bool buildFromForm(ScriptHost& host, const char* body) {
    QBuffer form;
    form.setData(QByteArray("<?xml version=\"1.0\"?><program>") + body +
                 "<types><int type=\"integer\"/><void type=\"integer\"/></types></program>");
    form.open(QIODevice::ReadOnly);
    return host.script.SetILCode(form);
}

// Shorthands for the elements, positions left out where no error can arise.
QByteArray node(const char* name) {
    return QByteArray("<node text=\"") + name + "\" pos=\"1:1\"/>";
}
QByteArray dsgn(const char* name, const QByteArray& rest = {}) {
    return "<dsgn pos=\"1:1\">" + node(name) + rest + "</dsgn>";
}
QByteArray expr(const QByteArray& items) {
    return "<expr pos=\"1:1\" pos1=\"1:1\">" + items + "</expr>";
}
QByteArray number(const char* n) {
    return QByteArray("<number text=\"") + n + "\" pos=\"1:1\"/>";
}
QByteArray str(const char* s) {
    return QByteArray("<string text=\"'") + s + "'\" pos=\"1:1\"/>";
}
QByteArray op(const char* o) {
    return QByteArray("<op text=\"") + o + "\" pos=\"1:1\"/>";
}
QByteArray assign(const char* target, const QByteArray& value, const char* modificator = nullptr) {
    QByteArray m =
        modificator != nullptr ? QByteArray("<modificator text=\"") + modificator + "\"/>" : QByteArray();
    return "<assignstmt pos=\"1:1\">" + dsgn(target) + m + expr(value) + "</assignstmt>";
}
QByteArray call(const char* name, const QByteArray& args = {}) {
    return "<callstmt pos=\"1:1\">" + dsgn(name, args) + "</callstmt>";
}

TEST(IntermediateFormBuilders, TypeFirstReturnReferenceParametersAndIncrements) {
    ScriptHost host;
    const QByteArray body =
        // int a, b = 2;
        "<var pos=\"1:1\"><type text=\"int\" pos=\"1:4\"/><ident text=\"a\" pos=\"1:6\"/>"
        "<ident text=\"b\" pos=\"1:9\"/><init pos=\"1:10\">" +
        expr(number("2")) +
        "</init></var>"
        // int twice(int n) { return n * 2; Log('unreachable'); }
        "<function pos=\"2:1\"><type text=\"int\" pos=\"2:4\"/><name text=\"twice\" pos=\"2:10\"/>"
        "<parameters pos=\"2:11\"><var pos=\"2:12\"><type text=\"int\" pos=\"2:15\"/><ident text=\"n\" "
        "pos=\"2:17\"/>"
        "</var></parameters><compoundstmt pos=\"2:20\"><return pos=\"2:22\">" +
        expr(dsgn("n") + op("*") + number("2")) + "</return>" + call("Log", expr(str("unreachable"))) +
        "</compoundstmt></function>"
        // void bump(int &x) { x += 10; }
        "<function pos=\"3:1\"><type text=\"void\" pos=\"3:5\"/><name text=\"bump\" pos=\"3:10\"/>"
        "<parameters pos=\"3:11\"><var pos=\"3:12\"><type text=\"int\" pos=\"3:15\"/><varparam pos=\"3:17\"/>"
        "<ident text=\"x\" pos=\"3:18\"/></var></parameters><compoundstmt pos=\"3:20\">" +
        assign("x", number("10"), "+") +
        "</compoundstmt></function>"
        // { a = twice(21); bump(b); b++; a--; a *= 2; }
        "<compoundstmt pos=\"4:1\">" +
        assign("a", dsgn("twice", expr(number("21")))) + call("bump", expr(dsgn("b"))) +
        "<callstmt pos=\"6:3\">" + dsgn("b") + "<modificator text=\"+\"/></callstmt>" +
        "<callstmt pos=\"7:3\">" + dsgn("a") + "<modificator text=\"-\"/></callstmt>" +
        assign("a", number("2"), "*") + "</compoundstmt>";
    ASSERT_TRUE(buildFromForm(host, body.constData())) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.script.GetVariable(QStringLiteral("a")).toInt32(), 82);
    EXPECT_EQ(host.script.GetVariable(QStringLiteral("b")).toInt32(), 13);
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join(u',').toStdString();

    auto* twice = static_cast<TfsProcVariable*>(host.script.FindLocal(QStringLiteral("twice")));
    auto* bump = static_cast<TfsProcVariable*>(host.script.FindLocal(QStringLiteral("bump")));
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(bump, nullptr);
    EXPECT_TRUE(twice->IsFunc());
    EXPECT_EQ(twice->Typ(), fvtInt);
    EXPECT_EQ(twice->TypeName(), QStringLiteral("int"));
    EXPECT_FALSE(bump->IsFunc());
    EXPECT_TRUE(bump->GetParam(0)->IsVarParam());
    // "int a, b = 2": only b has the initial value.
    EXPECT_EQ(host.script.FindLocal(QStringLiteral("a"))->Typ(), fvtInt);
}

TEST(IntermediateFormBuilders, LoopsWithStepThreePartsAndRepeatWhile) {
    ScriptHost host;
    const QByteArray body =
        "<var pos=\"1:1\"><ident text=\"i\" pos=\"1:2\"/><ident text=\"s\" pos=\"1:3\"/>"
        "<type text=\"Variant\" pos=\"1:5\"/></var>"
        "<compoundstmt pos=\"2:1\">" +
        assign("s", str("")) +
        // for i = 10 to 1 step -3: s = s & i
        "<vbforstmt pos=\"3:1\"><ident text=\"i\" pos=\"3:2\"/>" + expr(number("10")) + expr(number("1")) +
        expr(op("unminus") + number("3")) + assign("s", dsgn("s") + op("strcat") + dsgn("i")) +
        "</vbforstmt>" +
        // for (i = 0; i < 3; i++) s = s & '.'
        "<cppforstmt pos=\"4:1\">" + assign("i", number("0")) + expr(dsgn("i") + op("&#60;") + number("3")) +
        "<callstmt pos=\"4:3\">" + dsgn("i") + "<modificator text=\"+\"/></callstmt>" +
        assign("s", dsgn("s") + op("strcat") + str(".")) + "</cppforstmt>" +
        // do { s = s & 'r'; i = i - 1 } while (i > 0)
        "<repeatstmt pos=\"5:1\">" + assign("s", dsgn("s") + op("strcat") + str("r")) +
        assign("i", dsgn("i") + op("-") + number("1")) + expr(dsgn("i") + op("&#62;") + number("0")) +
        "<inverse pos=\"5:9\"/></repeatstmt>" + call("Log", expr(dsgn("s"))) + "</compoundstmt>";
    ASSERT_TRUE(buildFromForm(host, body.constData())) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("10741...rrr")});
}

TEST(IntermediateFormBuilders, NewAndDeleteCreateAndFreeObjects) {
    ScriptHost host;
    // delete calls TObject's Free; a host without the core classes gets one here.
    if (host.script.FindClass(QStringLiteral("TObject")) == nullptr) {
        TfsClassVariable* root = host.script.AddClass(&HostClass::root(), QString());
        ASSERT_NE(root, nullptr);
        root->AddMethod(
            QStringLiteral("procedure Free"),
            TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString&, Variant&) {
                delete instance;
                return Variant();
            }));
    }
    const QByteArray body =
        "<var pos=\"1:1\"><ident text=\"o\" pos=\"1:2\"/><type text=\"Variant\" pos=\"1:3\"/></var>"
        "<compoundstmt pos=\"2:1\"><assignstmt pos=\"2:2\">" +
        dsgn("o") + expr("<new pos=\"2:5\">" + dsgn("TCounter") + "</new>") + "</assignstmt>" + call("Mark") +
        "<delete pos=\"3:1\">" + dsgn("o") + "</delete></compoundstmt>";
    int aliveAtMark = -1;
    host.script.AddMethod(QStringLiteral("procedure Mark"),
                          TfsCallMethodEvent([&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                              aliveAtMark = TCounter::Alive;
                              return Variant();
                          }));
    const int before = TCounter::Alive;
    ASSERT_TRUE(buildFromForm(host, body.constData())) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(aliveAtMark, before + 1);
    EXPECT_EQ(TCounter::Alive, before);

    // new on something that is no class, delete of something that is no object.
    ScriptHost wrong;
    EXPECT_FALSE(buildFromForm(wrong, ("<compoundstmt pos=\"1:1\">" +
                                       call("Log", expr("<new pos=\"1:5\">" + dsgn("Log") + "</new>")) +
                                       "</compoundstmt>")
                                          .constData()));
    EXPECT_EQ(wrong.script.ErrorMsg(), QStringLiteral("Class type required"));
    ScriptHost wrongDelete;
    EXPECT_FALSE(buildFromForm(
        wrongDelete, "<var pos=\"1:1\"><ident text=\"n\" pos=\"1:2\"/><type text=\"int\" pos=\"1:3\"/></var>"
                     "<compoundstmt pos=\"1:1\"><delete pos=\"2:1\"><dsgn pos=\"2:3\"><node text=\"n\" "
                     "pos=\"2:4\"/></dsgn></delete></compoundstmt>"));
    EXPECT_EQ(compileError(wrongDelete.script), QStringLiteral("Class type required @ 2:4"));
}

TEST(IntermediateFormBuilders, RoutineInsideAStatementIsDeclaredWhereItStands) {
    ScriptHost host;
    const QByteArray body = "<compoundstmt pos=\"1:1\"><ifstmt pos=\"1:2\">" + expr(dsgn("True")) +
                            "<thenstmt pos=\"1:3\"><procedure pos=\"2:1\"><name text=\"inner\" pos=\"2:2\"/>"
                            "<compoundstmt pos=\"2:3\">" +
                            call("Log", expr(str("inner ran"))) + "</compoundstmt></procedure>" +
                            call("inner") + "</thenstmt></ifstmt></compoundstmt>";
    ASSERT_TRUE(buildFromForm(host, body.constData())) << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("inner ran")});
    EXPECT_EQ(host.script.FindLocal(QStringLiteral("inner"))->Kind(), EntityKind::Proc);
}

TEST(ImplicitDeclarations, UnknownNamesBecomeVariantsOfTheScript) {
    // PascalScript with declarations made optional (the host first: the
    // engine's start registers the grammars).
    ScriptHost host;
    RegisterScriptLanguage(
        QStringLiteral("LoosePascal"),
        GetScriptLanguage(QStringLiteral("PascalScript"))
            .replace(QStringLiteral("<parser>"), QStringLiteral("<parser><declarevars text=\"0\"/>")));
    host.script.SetSyntaxType(QStringLiteral("LoosePascal"));
    ASSERT_TRUE(host.compile(QStringLiteral("procedure P;\nbegin\n  y := 7\nend;\n"
                                            "begin\n  x := 5;\n  P;\n  Log(x + y)\nend.")))
        << compileError(host.script).toStdString();
    // The name first used inside the procedure belongs to the script.
    ASSERT_NE(host.script.FindLocal(QStringLiteral("y")), nullptr);
    EXPECT_EQ(host.script.FindLocal(QStringLiteral("y"))->Typ(), fvtVariant);
    auto* p = static_cast<TfsProcVariable*>(host.script.FindLocal(QStringLiteral("P")));
    EXPECT_EQ(p->Prog()->FindLocal(QStringLiteral("y")), nullptr);
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("12")});
}

} // namespace

namespace {

// An operator whose operand is missing or unknown in a damaged intermediate
// form fails the build instead of leaving an expression that cannot be read.
// (A dangling operator at the end is dropped by design.)
TEST(IntermediateFormBuilders, OperatorWithoutOperandIsACompileError) {
    const QByteArray strange = "<strange text=\"2\" pos=\"1:1\"/>";
    const QByteArray values[] = {
        op("+") + number("1"),
        number("1") + op("*") + strange,
        op("not") + strange,
        number("1") + op("+") + op("(") + strange,
    };
    for (const QByteArray& value : values) {
        ScriptHost host;
        const QByteArray body = "<var pos=\"1:1\"><ident text=\"a\" pos=\"1:1\"/></var><compoundstmt pos=\"2:1\">" +
                                assign("a", value) + call("Log", expr(dsgn("a"))) + "</compoundstmt>";
        EXPECT_FALSE(buildFromForm(host, body.constData())) << value.toStdString();
    }
}

} // namespace
