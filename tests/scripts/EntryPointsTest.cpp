// The script object's compile entry points and what they build: Compile and
// Run, Evaluate, CallFunction*, the intermediate form out and in, late
// binding, hidden with variables, executable lines, run-line notification,
// termination and macro arguments.

#include "ScriptHost.h"

#include "engine/items/TfsProcVariable.h"
#include "engine/values/ScriptError.h"

#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace mb;

// Runs f and returns "ClassName: message" for a ScriptError it throws, or an empty string if f
// returns normally. Exceptions of other types pass through to the test.
QString raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}

TEST(Compile, SucceedsOrReportsAndKeepsWhatWasBuilt) {
    ScriptHost host;
    EXPECT_FALSE(host.compile(QStringLiteral("var X: Integer;\nbegin\n  Y := 1\nend.")));
    EXPECT_EQ(compileError(host.script), QStringLiteral("Undeclared identifier: 'Y' @ 3:4"));
    // X was declared before the failing statement and remains in the script's locals after the
    // failure.
    EXPECT_NE(host.script.FindLocal(QStringLiteral("X")), nullptr);

    // Compiling again without Clear meets what the first attempt built.
    EXPECT_FALSE(host.compile(QStringLiteral("var X: Integer;\nbegin\n  X := 1\nend.")));
    // The second text redeclares the X still held from the first attempt, so it fails at 1:6 even
    // though this text alone is valid.
    EXPECT_EQ(compileError(host.script), QStringLiteral("Identifier redeclared: 'X' @ 1:6"));

    // Clear frees what the host registered too (Log among it).
    host.script.Clear();
    EXPECT_FALSE(host.compile(QStringLiteral("begin\n  Log('x')\nend.")));
    // Log is undeclared after Clear, so the host's registrations must be made again before a
    // script can call them.
    EXPECT_EQ(compileError(host.script), QStringLiteral("Undeclared identifier: 'Log' @ 2:6"));
    // Execute after a failed compile runs what was built, nothing half-built.
    host.script.Clear();
    EXPECT_FALSE(host.compile(QStringLiteral("var X: Integer;\nbegin\n  X := 5;\n  X := 'text'\nend.")));
    // Running anyway executes "X := 5", which was built before the error, so the run reports
    // nothing and X ends as 5.
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.script.GetVariable(QStringLiteral("X")).toInt32(), 5);

    host.script.Clear();
    EXPECT_TRUE(host.compile(QStringLiteral("var X: Integer;\nbegin\n  X := 1\nend.")));
    // A successful compile leaves both ErrorMsg and ErrorPos empty, so these can tell the outcome
    // apart after the call.
    EXPECT_TRUE(host.script.ErrorMsg().isEmpty());
    EXPECT_TRUE(host.script.ErrorPos().isEmpty());
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.script.GetVariable(QStringLiteral("X")).toInt32(), 1);
}

TEST(Compile, RunCompilesThenExecutes) {
    ScriptHost host;
    host.script.SetLines({QStringLiteral("begin Log('once') end.")});
    EXPECT_TRUE(host.script.Run());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("once")});

    ScriptHost broken;
    broken.script.SetLines({QStringLiteral("begin Log(1) end.")});
    // Log(1) fails to compile, so Run returns false and executes nothing, and the log stays empty.
    EXPECT_FALSE(broken.script.Run());
    EXPECT_TRUE(broken.log.isEmpty());
}

TEST(Compile, UnknownLanguageRaisesInsteadOfReporting) {
    ScriptHost host;
    host.script.SetSyntaxType(QStringLiteral("Klingon"));
    // An unknown language is raised as an exception (class "Exception") and is not recorded in
    // ErrorMsg.
    EXPECT_EQ(raised([&] { host.compile(QStringLiteral("begin end.")); }),
              QStringLiteral("Exception: Language 'Klingon' not found"));
    EXPECT_TRUE(host.script.ErrorMsg().isEmpty());

    ScriptHost directive;
    // A #language directive at the top of the text picks the grammar. An unknown name raises the
    // same way as SetSyntaxType does.
    EXPECT_EQ(raised([&] { directive.compile(QStringLiteral("#language Vulcan\nbegin end.")); }),
              QStringLiteral("Exception: Language 'Vulcan' not found"));
    // The same host compiles and runs once the directive names a known language.
    EXPECT_TRUE(directive.compile(QStringLiteral("#language PascalScript\nbegin Log('pascal') end.")));
    directive.run();
    EXPECT_EQ(directive.log, QStringList{QStringLiteral("pascal")});
}

TEST(Evaluate, ComputesInTheScriptOrTheRunningProcedure) {
    ScriptHost host;
    QStringList probes;
    host.script.AddMethod(
        QStringLiteral("procedure Probe(Expr: String)"),
        TfsCallMethodEvent([&](ScriptObject*, const HostClass*, const QString&, Variant& p) {
            // Evaluate is called from inside a host method while the script runs. In P(5), L = 15,
            // so 'L + N' gives 20, which shows it sees the running procedure's locals and
            // parameters. In the main block A = 20, so 'A - 1' gives 19.
            probes << host.script.Evaluate(p.arrayElement(0).toString()).toString();
            return Variant();
        }));
    ASSERT_TRUE(host.compile(QStringLiteral("var A: Integer;\n"
                                            "procedure P(N: Integer);\n"
                                            "var L: Integer;\n"
                                            "begin\n"
                                            "  L := N * 3;\n"
                                            "  Probe('L + N')\n"
                                            "end;\n"
                                            "begin\n"
                                            "  A := 20;\n"
                                            "  P(5);\n"
                                            "  Probe('A - 1')\n"
                                            "end.")))
        << compileError(host.script).toStdString();
    int runLines = 0;
    host.script.SetOnRunLine([&](TfsScript*, const QString&, const QString&) { ++runLines; });
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(probes, (QStringList{QStringLiteral("20"), QStringLiteral("19")}));
    // The statements of the evaluated function notify nobody; the handler is back.
    EXPECT_EQ(runLines, 5);
    EXPECT_TRUE(static_cast<bool>(host.script.OnRunLine()));

    // Evaluating after the run sees A = 20 left by it: 20 * 2 + 1 = 41.
    EXPECT_EQ(host.script.Evaluate(QStringLiteral("A * 2 + 1")).toInt32(), 41);
    EXPECT_FALSE(host.script.EvaluteRiseError());
    EXPECT_EQ(host.script.Evaluate(QStringLiteral("'a' + 'b'")).toString(), QStringLiteral("ab"));

    // A failing expression returns its compile message as the value instead of raising, and sets
    // EvaluteRiseError so the caller can tell it from a string result.
    const Variant failed = host.script.Evaluate(QStringLiteral("1 +"));
    EXPECT_TRUE(host.script.EvaluteRiseError());
    EXPECT_EQ(failed.toString(), QStringLiteral("';' expected"));
    EXPECT_EQ(host.script.Evaluate(QStringLiteral("Missing")).toString(),
              QStringLiteral("Undeclared identifier: 'Missing'"));
    EXPECT_TRUE(host.script.EvaluteRiseError());
}

TEST(CallFunction, RunsAProcedureOfTheScript) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("function Add2(A, B: Integer): Integer;\n"
                                            "begin\n  Result := A + B\nend;\n"
                                            "procedure Twice(var N: Integer; Tag: String);\n"
                                            "begin\n  N := N * 2;\n  Tag := 'changed'\nend;\n"
                                            "begin\nend.")));
    // Arguments go in as a list in parameter order: Add2(2, 3) = 5.
    EXPECT_EQ(host.script.CallFunction(QStringLiteral("Add2"), Variant::fromList({2, 3})).toInt32(), 5);
    // A name that is not declared yields a null Variant, without raising.
    EXPECT_TRUE(host.script.CallFunction(QStringLiteral("Nothing"), Variant::fromList({1})).isNull());
    // Log is registered by the host, not declared in the script, and calling it this way also
    // yields null.
    EXPECT_TRUE(host.script.CallFunction(QStringLiteral("Log"), Variant::fromList({1})).isNull());
    EXPECT_TRUE(host.script.CallFunction2(nullptr, Variant()).isNull());

    Variant params = Variant::fromList({21, QStringLiteral("tag")});
    // CallFunction1 writes the parameters back into params after the body. N is doubled from 21 to
    // 42, and the value parameter Tag also comes back as 'changed'.
    EXPECT_TRUE(host.script.CallFunction1(QStringLiteral("Twice"), params).isNull());
    EXPECT_EQ(params.arrayElement(0).toInt32(), 42);
    EXPECT_EQ(params.arrayElement(1).toString(), QStringLiteral("changed"));

    // FindLocal returns the script's item for Add2. The cast gives CallFunction2 the procedure
    // object directly, skipping the name lookup.
    auto* add2 = static_cast<TfsProcVariable*>(host.script.FindLocal(QStringLiteral("Add2")));
    EXPECT_EQ(host.script.CallFunction2(add2, Variant::fromList({40, 2})).toInt32(), 42);
    // Three values for a two-parameter function raise an EListError naming index 2, the zero-based
    // position of the extra third value.
    EXPECT_EQ(raised([&] {
                  host.script.CallFunction(QStringLiteral("Add2"), Variant::fromList({1, 2, 3}));
              }),
              QStringLiteral("EListError: List index out of bounds (2)"));
}

TEST(IntermediateForm, WrittenAndReadBackBuildsTheSameProgram) {
    const QString source =
        QStringLiteral("var I: Integer;\n    V: Variant;\n"
                       "function Sq(N: Integer): Integer;\nbegin\n  Result := N * N\nend;\n"
                       "begin\n  for I := 1 to 3 do\n  begin\n    V := Sq(I) + I;\n    Log(V)\n  end\nend.");
    ScriptHost writer;
    // Only SetLines is called; GetILCode parses the text itself to write the form.
    writer.script.SetLines(source.split(QLatin1Char('\n')));
    QBuffer il;
    il.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.script.GetILCode(il));
    il.close();
    EXPECT_TRUE(il.data().startsWith("<?xml"));
    // Only the form was written: nothing was built.
    EXPECT_EQ(writer.script.FindLocal(QStringLiteral("Sq")), nullptr);

    ScriptHost reader;
    // The QBuffer keeps its bytes after close, so reopening it for reading hands the written form
    // to a second host.
    il.open(QIODevice::ReadOnly);
    ASSERT_TRUE(reader.script.SetILCode(il)) << compileError(reader.script).toStdString();
    EXPECT_EQ(reader.run(), QString());

    ScriptHost direct;
    ASSERT_TRUE(direct.compile(source));
    direct.run();
    EXPECT_EQ(reader.log, direct.log);
    // Each iteration logs Sq(I) + I: 1 + 1 = 2, 4 + 2 = 6, 9 + 3 = 12.
    EXPECT_EQ(reader.log, (QStringList{QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("12")}));

    ScriptHost broken;
    broken.script.SetLines({QStringLiteral("begin Log( end.")});
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    // Text that fails to parse writes nothing to the device and sets ErrorMsg, as a compile would.
    EXPECT_FALSE(broken.script.GetILCode(none));
    EXPECT_EQ(broken.script.ErrorMsg(), QStringLiteral("')' expected"));
    EXPECT_TRUE(none.data().isEmpty());

    // A form whose names do not resolve reports like a compile.
    QBuffer unknown;
    // This form is written by hand. Its node for Nowhere carries pos "2:10", and the error takes
    // its position from that attribute.
    unknown.setData("<?xml version=\"1.0\"?><program><compoundstmt pos=\"1:1\"><callstmt pos=\"2:3\">"
                    "<dsgn pos=\"2:3\"><node text=\"Nowhere\" pos=\"2:10\"/></dsgn></callstmt></compoundstmt>"
                    "<types/></program>");
    unknown.open(QIODevice::ReadOnly);
    ScriptHost target;
    EXPECT_FALSE(target.script.SetILCode(unknown));
    EXPECT_EQ(compileError(target.script), QStringLiteral("Undeclared identifier: 'Nowhere' @ 2:10"));

    // A position of another form than "line:col" is reported as written.
    const char* written[] = {"007:1", "2:x", "", "-", "12:-3"};
    for (const char* pos : written) {
        QBuffer odd;
        odd.setData("<?xml version=\"1.0\"?><program><compoundstmt pos=\"1:1\"><callstmt pos=\"2:3\">"
                    "<dsgn pos=\"2:3\"><node text=\"Nowhere\" pos=\"" +
                    QByteArray(pos) + "\"/></dsgn></callstmt></compoundstmt><types/></program>");
        odd.open(QIODevice::ReadOnly);
        ScriptHost oddTarget;
        EXPECT_FALSE(oddTarget.script.SetILCode(odd));
        EXPECT_EQ(oddTarget.script.ErrorPos(), QString::fromUtf8(pos));
    }
}

TEST(IntermediateForm, UnitFromTheHostsIntermediateForm) {
    ScriptHost unit;
    unit.script.SetLines({QStringLiteral("var U: Integer;"), QStringLiteral("begin"),
                          QStringLiteral("  U := 5; Log('unit')"), QStringLiteral("end.")});
    QBuffer il;
    il.open(QIODevice::WriteOnly);
    ASSERT_TRUE(unit.script.GetILCode(il));

    ScriptHost host;
    // The plain text registered for u.pas declares no U. The log below shows that the unit came
    // from the intermediate form supplied by OnGetILUnit.
    host.units.insert(QStringLiteral("u.pas"), QStringLiteral("begin end."));
    QStringList asked;
    // The handler is asked by unit name and answers with the form written by the other host. The
    // QBuffer is still open for writing, but data() can still be read.
    host.script.OnGetILUnit = [&](TfsScript*, const QString& name, QString& text) {
        asked << name;
        text = QString::fromUtf8(il.data());
    };
    ASSERT_TRUE(
        host.compile(QStringLiteral("uses 'u.pas';\nvar V: Variant;\nbegin\n  V := U;\n  Log(V)\nend.")))
        << compileError(host.script).toStdString();
    // The form is requested once, under the name used in the uses clause.
    EXPECT_EQ(asked, QStringList{QStringLiteral("u.pas")});
    host.run();
    // The unit's main block ('unit') runs before the program's own statements, which then read U =
    // 5.
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("unit"), QStringLiteral("5")}));
}

TEST(LateBinding, VariantResultsAreNeverCalledToTypeADesignator) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("var W: Variant;\n"
                                            "    C: TCounter;\n"
                                            "begin\n"
                                            "  W := MakeCounter(5).Value;\n"
                                            "  C := TCounter.Create;\n"
                                            "  C.Value := 9;\n"
                                            "  W := W + C.Me.Value;\n"
                                            "  Log(W);\n"
                                            "  C.Free\n"
                                            "end.")))
        << compileError(host.script).toStdString();
    // Compiling calls none of the routines that variantCalls counts, even though their results are
    // used in designators.
    EXPECT_EQ(host.variantCalls, 0);
    EXPECT_EQ(host.run(), QString());
    // MakeCounter(5).Value gives 5, and C.Me.Value gives the 9 just assigned, so W = 14.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("14")});
    // Each use runs the routine once: to bind, and for the value, together.
    EXPECT_EQ(host.variantCalls, 2);
    host.log.clear();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("14")});
    // variantCalls is not reset between runs, so the second run takes the total from 2 to 4.
    EXPECT_EQ(host.variantCalls, 4);
}

TEST(LateBinding, UnknownMembersOfObjectsWhenTheScriptAsksForIt) {
    const QString source = QStringLiteral("var O: TCounter;\n"
                                          "begin\n"
                                          "  O := TCounter.Create;\n"
                                          "  O.Value := 2;\n"
                                          "  Log('before');\n"
                                          "  O.Unknown := 1\n"
                                          "end.");
    ScriptHost strict;
    EXPECT_FALSE(strict.compile(source));
    // Without late binding, the unknown member is rejected at compile time, at 6:12.
    EXPECT_EQ(compileError(strict.script), QStringLiteral("Undeclared identifier: 'Unknown' @ 6:12"));

    ScriptHost late;
    late.script.SetUseClassLateBinding(true);
    ASSERT_TRUE(late.compile(source)) << compileError(late.script).toStdString();
    // With late binding, the same member is only looked up when its statement runs. The earlier
    // statements, including Log('before'), have already executed, and the failure is returned by
    // run as an "Exception:" message.
    EXPECT_EQ(late.run(), QStringLiteral("Exception: Undeclared identifier: 'Unknown'"));
    EXPECT_EQ(late.log, QStringList{QStringLiteral("before")});
}

TEST(With, HiddenVariablesAreNumberedPerScript) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("var C: TCounter;\n"
                                            "procedure P;\nbegin\n  with C do Add(1)\nend;\n"
                                            "begin\n  C := TCounter.Create;\n"
                                            "  with C do\n    with C do\n      Add(2);\n"
                                            "  P;\n  Log(C.Describe(''));\n  C.Free\nend.")))
        << compileError(host.script).toStdString();
    // The two nested with statements in the main block get hidden variables _WithList_0 and
    // _WithList_1, and no third one is made.
    EXPECT_NE(host.script.FindLocal(QStringLiteral("_WithList_0")), nullptr);
    EXPECT_NE(host.script.FindLocal(QStringLiteral("_WithList_1")), nullptr);
    EXPECT_EQ(host.script.FindLocal(QStringLiteral("_WithList_2")), nullptr);
    auto* p = static_cast<TfsProcVariable*>(host.script.FindLocal(QStringLiteral("P")));
    // P's with statement is numbered from 0 again in P's own Prog, found through the procedure
    // item.
    EXPECT_NE(p->Prog()->FindLocal(QStringLiteral("_WithList_0")), nullptr);
    host.run();
    EXPECT_EQ(host.log, QStringList{QStringLiteral("03")});
}

TEST(Lines, StatementsMarkTheirLinesExecutable) {
    ScriptHost host;
    host.units.insert(QStringLiteral("u.pas"),
                      QStringLiteral("procedure UnitProc;\nbegin\n\n  Log('u')\nend;\nbegin end."));
    ASSERT_TRUE(host.compile(QStringLiteral("uses 'u.pas';\n"   // 1
                                            "var X: Integer;\n" // 2
                                            "procedure P;\n"    // 3
                                            "begin\n"           // 4
                                            "  X := 3\n"        // 5
                                            "end;\n"            // 6
                                            "begin\n"           // 7
                                            "  X := 1;\n"       // 8
                                            "\n"                // 9
                                            "  P\n"             // 10
                                            "end.")));
    struct Line {
        int line;
        const char* unit;
        bool executable;
    };
    const Line lines[] = {{1, "", false},     {2, "", false},      {4, "", false}, {5, "", true},
                          {8, "", true},      {9, "", false},      {10, "", true}, {11, "", false},
                          {4, "u.pas", true}, {3, "u.pas", false}, {5, "", true}};
    for (const Line& l : lines)
        EXPECT_EQ(host.script.IsExecutableLine(l.line, QString::fromUtf8(l.unit)), l.executable)
            << l.line << " " << l.unit;
}

TEST(RunLine, NotifiesEachStatementAndMayTerminate) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("begin\n  Log('a');\n  Log('b');\n  Log('c')\nend.")));
    QStringList seen;
    // The handler receives an empty unit name for the main text and the statement position as
    // "line:col". It is called before the statement runs: terminating at 3:3 stops Log('b'), so
    // only "a" is logged.
    host.script.SetOnRunLine([&](TfsScript* sender, const QString& unit, const QString& pos) {
        seen << unit + QLatin1Char('@') + pos;
        if (pos == QLatin1String("3:3"))
            sender->Terminate();
    });
    // Termination is not an error, so run reports nothing.
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("@2:3"), QStringLiteral("@3:3")}));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("a")});
}

TEST(RunLine, TerminateFromAHostCallEndsAnEndlessLoop) {
    ScriptHost host;
    int calls = 0;
    host.script.AddMethod(QStringLiteral("procedure Stop"),
                          TfsCallMethodEvent([&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                              // The third Stop call ends the whole run, not just Spin's endless
                              // loop, so the main block's Log is never reached.
                              if (++calls == 3)
                                  host.script.Terminate();
                              return Variant();
                          }));
    ASSERT_TRUE(host.compile(QStringLiteral("procedure Spin;\nbegin\n  while True do\n    Stop\nend;\n"
                                            "begin\n  Spin;\n  Log('not reached')\nend.")));
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(host.log.isEmpty());
}

TEST(Macro, ReceivesTheArgumentsText) {
    ScriptHost host;
    host.script.AddMethod(QStringLiteral("macrofunction SourceOf(X: Variant; Y: Variant = 0): String"),
                          TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& p) {
                              return Variant(p.arrayElement(0).toString() + QLatin1Char('|') +
                                             p.arrayElement(1).toString());
                          }));
    // In a used unit the text comes from the unit; a default argument has none.
    host.units.insert(
        QStringLiteral("m.pas"),
        QStringLiteral("procedure UnitProc;\nbegin\n  Log(SourceOf(2 *  3))\nend;\nbegin end."));
    ASSERT_TRUE(host.compile(QStringLiteral(
        "uses 'm.pas';\nvar A: Integer;\nbegin\n  Log(SourceOf(A + 1,  'x' ));\n  UnitProc\nend.")))
        << compileError(host.script).toStdString();
    host.run();
    // Spaces around an argument are dropped while inner spacing stays: "  'x' " arrives as 'x',
    // and "2 *  3" keeps its double space. The default Y has no text, so it arrives empty. The
    // main block's Log runs before UnitProc.
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("A + 1|'x'"), QStringLiteral("2 *  3|")}));
}

} // namespace

namespace {

// A component that owns named parts which are no members of its class.
class TPart : public ScriptObject {
public:
    // TPart is a component known to scripts only by the name it is given here.
    explicit TPart(QString name) : name_(std::move(name)) {}
    bool isComponent() const override { return true; }
    QString componentName() const override { return name_; }
    // Tag is the field that partClass publishes, so script assignments land in it directly.
    int Tag = 0;

private:
    QString name_;
};

// TBox owns its two parts through unique_ptr. The pointers handed out below stay valid only as
// long as the box lives.
class TBox : public ScriptObject {
public:
    TBox() {
        parts_.push_back(std::make_unique<TPart>(QStringLiteral("Left")));
        parts_.push_back(std::make_unique<TPart>(QStringLiteral("Right")));
    }
    bool isComponent() const override { return true; }
    QString componentName() const override { return QStringLiteral("Box"); }
    // Scripts resolve Box.Left and Box.Right through this list, by each part's componentName,
    // since TBox's class publishes no such members.
    std::vector<ScriptObject*> ownedComponents() const override {
        std::vector<ScriptObject*> out;
        for (const auto& p : parts_)
            out.push_back(p.get());
        return out;
    }
    // i must be 0 or 1, the only parts the constructor creates.
    TPart* part(int i) const { return parts_[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<TPart>> parts_;
};

const HostClass& partClass() {
    // A function-local static is built on the first call and shared by every test that uses it
    // afterwards.
    static HostClass cls(QStringLiteral("TPart"), &HostClass::root(),
                         [](HostClass& c) { c.publish(QStringLiteral("Tag"), &TPart::Tag); });
    return cls;
}

const HostClass& boxClass() {
    // The class publishes nothing, so every member name after "Box." must be found among the owned
    // components.
    static HostClass cls(QStringLiteral("TBox"), &HostClass::root());
    return cls;
}

TEST(Components, OwnedComponentsAreFoundByName) {
    TBox box;
    // Each object is given its host class before the script touches it, and the parts get theirs
    // separately from the box.
    box.setHostClass(&boxClass());
    box.part(0)->setHostClass(&partClass());
    box.part(1)->setHostClass(&partClass());
    ScriptHost host;
    host.script.AddClass(&partClass(), QString());
    host.script.AddClass(&boxClass(), QString());
    // The box becomes a global named Box. The test's local TBox outlives both hosts below.
    host.script.AddObject(QStringLiteral("Box"), &box);
    ASSERT_TRUE(
        host.compile(QStringLiteral("var V: Variant;\nbegin\n  Box.Left.Tag := 5;\n  Box.right.Tag := "
                                    "Box.Left.Tag + 1;\n  V := Box.Right.Tag;\n  Log(V)\nend.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(box.part(0)->Tag, 5);
    // The second statement computes Left.Tag + 1 = 6 and stores it in the right part's C++ field.
    EXPECT_EQ(box.part(1)->Tag, 6);
    EXPECT_EQ(host.log, QStringList{QStringLiteral("6")});

    ScriptHost missing;
    missing.script.AddClass(&boxClass(), QString());
    missing.script.AddObject(QStringLiteral("Box"), &box);
    // A name that matches neither a member nor an owned component fails at compile time, at the
    // position of Middle.
    EXPECT_FALSE(missing.compile(QStringLiteral("begin\n  Box.Middle\nend.")));
    EXPECT_EQ(compileError(missing.script), QStringLiteral("Undeclared identifier: 'Middle' @ 2:13"));
}

} // namespace

namespace {

TEST(FailedPos, TheInnermostStatementThatTheErrorLeft) {
    struct Case {
        const char* what;
        const char* text;
        const char* pos;
        const char* log;
    };
    // Each position is that of the failing statement, not of the call that led to it: Inner(0)
    // fails at 5:3 inside Inner, after Inner(1) has logged 'no'. An error passing through a
    // finally keeps its try-body position 5:5, while a new error raised in the finally replaces it
    // with 7:5. An earlier handled error leaves the later one at 9:3, and a failing if condition
    // inside a loop gives the if at 5:5 rather than the for.
    const Case cases[] = {
        {"inside a called routine",
         "procedure Inner(D: Integer);\nvar X: Integer;\nbegin\n  X := 1;\n  X := 10 div D;\n  "
         "Log('no')\nend;\n"
         "begin\n  Inner(1);\n  Inner(0)\nend.",
         "5:3", "no"},
        {"inside a function called by an expression",
         "function F(D: Integer): Integer;\nbegin\n  Result := 10 div D\nend;\nvar X: Integer;\n"
         "begin\n  X := 1 + F(0)\nend.",
         "3:3", ""},
        {"re-raised after the finally part",
         "var X, Z: Integer;\nbegin\n  Z := 0;\n  try\n    X := 1 div Z\n  finally\n    Log('cleanup')\n  "
         "end\nend.",
         "5:5", "cleanup"},
        {"raised anew by the finally part",
         "var X, Z: Integer;\nbegin\n  Z := 0;\n  try\n    X := 1 div Z\n  finally\n    X := 2 div Z\n  "
         "end\nend.",
         "7:5", ""},
        {"after an error that was handled",
         "var X, Z: Integer;\nbegin\n  Z := 0;\n  try\n    X := 1 div Z\n  except\n    Log('caught')\n  "
         "end;\n"
         "  X := 2 div Z\nend.",
         "9:3", "caught"},
        {"in the condition of a statement in a loop",
         "var I, Z: Integer;\nbegin\n  Z := 0;\n  for I := 1 to 3 do\n    if I div Z > 0 then\n      "
         "Log('no')\nend.",
         "5:5", ""},
    };
    for (const Case& c : cases) {
        ScriptHost host;
        ASSERT_TRUE(host.compile(QString::fromUtf8(c.text)))
            << c.what << ": " << compileError(host.script).toStdString();
        EXPECT_EQ(host.run(), QStringLiteral("EDivByZero: Division by zero")) << c.what;
        EXPECT_EQ(host.script.FailedPos(), QString::fromUtf8(c.pos)) << c.what;
        // FailedUnit is empty because every case fails in the main text.
        EXPECT_EQ(host.script.FailedUnit(), QString()) << c.what;
        EXPECT_EQ(host.log.join(QLatin1Char(',')), QString::fromUtf8(c.log)) << c.what;
    }
}

TEST(FailedPos, NamesTheUnitAndIsClearedByTheNextRun) {
    ScriptHost host;
    host.units.insert(QStringLiteral("calc.pas"),
                      QStringLiteral("function Ratio(A, B: Integer): Integer;\nbegin\n"
                                     "  Result := A div B\nend;\nbegin\nend."));
    ASSERT_TRUE(
        host.compile(QStringLiteral("uses 'calc.pas';\nvar Z, X: Integer;\nbegin\n  X := Ratio(1, Z)\nend.")))
        << compileError(host.script).toStdString();
    EXPECT_EQ(host.run(), QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(host.script.FailedPos(), QStringLiteral("3:3"));
    EXPECT_EQ(host.script.FailedUnit(), QStringLiteral("calc.pas"));

    // Setting the global Z to 1 between runs makes Ratio(1, 1) succeed on the same compiled
    // program.
    host.script.SetVariable(QStringLiteral("Z"), Variant(1));
    EXPECT_EQ(host.run(), QString());
    // A run that succeeds clears both the position and the unit left by the run before it.
    EXPECT_EQ(host.script.FailedPos(), QString());
    EXPECT_EQ(host.script.FailedUnit(), QString());
}

TEST(FailedPos, AnErrorThatWasHandledLeavesNoPlace) {
    ScriptHost host;
    ASSERT_TRUE(host.compile(QStringLiteral("var X, Z: Integer;\nbegin\n  try\n    X := 1 div Z\n  except\n"
                                            "    Log('caught')\n  end\nend.")));
    EXPECT_EQ(host.run(), QString());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("caught")});
    // An error caught by an except part leaves no failed position after the run.
    EXPECT_EQ(host.script.FailedPos(), QString());

    // A routine the host calls after the run (an event handler) names the
    // statement where it failed, although that statement failed before.
    ScriptHost direct;
    ASSERT_TRUE(
        direct.compile(QStringLiteral("procedure Boom;\nvar X, Z: Integer;\nbegin\n  X := 1 div Z\nend;\n"
                                      "begin\n  try\n    Boom\n  except\n  end\nend.")));
    EXPECT_EQ(direct.run(), QString());
    // Find looks the routine up by name. GetValue on it runs Boom outside the script's run, the
    // way a host calls a handler.
    TfsCustomVariable* boom = direct.script.Find(QStringLiteral("Boom"));
    ASSERT_NE(boom, nullptr);
    EXPECT_THROW(boom->GetValue(), ScriptError);
    // The position is set by this direct call, although the same statement's earlier failure
    // during the run was handled and left no position.
    EXPECT_EQ(direct.script.FailedPos(), QStringLiteral("4:3"));
}

} // namespace
