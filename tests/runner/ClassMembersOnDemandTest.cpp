// Class members added at a class's first use: a script sees the same classes
// as when every member is added at registration, and a class it never names
// does not get its members.
#include "runner/api/ScriptApi.h"
#include "runner/core/RunnerEngine.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"

#include <gtest/gtest.h>

#include <map>

using namespace mb;

namespace {

// Restores the process-wide choice when a test ends.
struct OnDemand {
    explicit OnDemand(bool onDemand) : was(TfsClassVariable::MembersOnDemand()) {
        TfsClassVariable::SetMembersOnDemand(onDemand);
    }
    ~OnDemand() { TfsClassVariable::SetMembersOnDemand(was); }
    bool was;
};

QString entityText(const TfsCustomVariable& v) {
    QString text = QStringLiteral("%1 %2:%3 ro=%4").arg(v.Name()).arg(int(v.Typ())).arg(v.TypeName()).arg(
        v.IsReadOnly());
    for (int i = 0; i < v.ParamCount(); ++i) {
        const TfsParamItem* p = v.GetParam(i);
        text += QStringLiteral(" (%1 %2:%3 opt=%4 var=%5)")
                    .arg(p->Name())
                    .arg(int(p->Typ()))
                    .arg(p->TypeName())
                    .arg(p->IsOptional())
                    .arg(p->IsVarParam());
    }
    return text;
}

// Every class of the script with its members in order, each with its kind,
// type and parameters, and the name of its default property; the classes are
// visited in the order given, which is the order their members are made in
// when they wait for their first use.
std::map<QString, QStringList> describeClasses(const TfsScript& script, bool backwards) {
    std::vector<const TfsClassVariable*> classes;
    for (int i = 0; i < script.Count(); ++i)
        if (const TfsCustomVariable* v = script.Items(i); v != nullptr && v->Kind() == EntityKind::Class)
            classes.push_back(static_cast<const TfsClassVariable*>(v));
    if (backwards)
        std::reverse(classes.begin(), classes.end());
    std::map<QString, QStringList> out;
    for (const TfsClassVariable* cls : classes) {
        QStringList& lines = out[cls->Name()];
        lines << QStringLiteral("ancestor ") + cls->Ancestor();
        for (int i = 0; i < cls->MembersCount(); ++i) {
            const TfsCustomHelper* m = cls->Members(i);
            QString line = QStringLiteral("%1 ").arg(int(m->HelperType())) + entityText(*m);
            if (m->HelperType() == HelperKind::Method) {
                const auto* method = static_cast<const TfsMethodHelper*>(m);
                line += QStringLiteral(" index=%1 ").arg(method->IndexMethod()) + method->Syntax();
            }
            lines << line;
        }
        const TfsCustomHelper* def = cls->DefProperty();
        lines << QStringLiteral("default ") + (def != nullptr ? def->Name() : QStringLiteral("-"));
    }
    return out;
}

std::map<QString, QStringList> registeredClasses(bool onDemand, bool backwards) {
    OnDemand mode(onDemand);
    initRunnerScriptEngine();
    TfsScript script;
    script.AddRTTI();
    api::RegisterScriptApi(script, QString(), nullptr);
    return describeClasses(script, backwards);
}

} // namespace

TEST(ClassMembersOnDemand, GiveTheSameClassesAsMembersAddedAtRegistration) {
    const auto atRegistration = registeredClasses(false, false);
    ASSERT_GT(atRegistration.size(), 100u);
    EXPECT_TRUE(atRegistration.count(QStringLiteral("TForm")));
    EXPECT_TRUE(atRegistration.count(QStringLiteral("TSFTPClient")));
    for (bool backwards : {false, true}) {
        const auto onDemand = registeredClasses(true, backwards);
        ASSERT_EQ(onDemand.size(), atRegistration.size());
        for (const auto& [name, lines] : atRegistration) {
            const auto it = onDemand.find(name);
            ASSERT_NE(it, onDemand.end()) << name.toStdString();
            EXPECT_EQ(it->second, lines) << name.toStdString() << (backwards ? " (backwards)" : "");
        }
    }
}

namespace {

class Base : public ScriptObject {
public:
    int Count = 5;
};
class Derived : public Base {};

const HostClass& baseClass() {
    static HostClass cls(std::in_place_type<Base>, QStringLiteral("TOnDemandBase"), nullptr,
                         [](HostClass& c) { c.publish(QStringLiteral("Count"), &Base::Count); });
    return cls;
}
const HostClass& derivedClass() {
    static HostClass cls(std::in_place_type<Derived>, QStringLiteral("TOnDemandDerived"), &baseClass());
    return cls;
}

Variant answer(ScriptObject*, const HostClass*, const QString& name, Variant&) {
    return Variant(name == QStringLiteral("ITEMS.GET") ? 7 : 42);
}

// A script below one with the two classes, whose member sources count their
// runs.
struct Counted {
    Counted() {
        host.SetParent(ScriptGlobalUnit());
        script.SetParent(&host);
        base = host.AddClass(&baseClass(), QStringLiteral("TObject"));
        derived = host.AddClass(&derivedClass(), QStringLiteral("TOnDemandBase"));
        base->SetMemberSource([this](TfsClassVariable& c) {
            ++baseRuns;
            c.AddMethod(QStringLiteral("function Answer: Integer"), TfsCallMethodEvent(answer));
            c.AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("Integer"),
                                 TfsCallMethodEvent(answer), true);
        });
        derived->SetMemberSource([this](TfsClassVariable& c) {
            ++derivedRuns;
            c.AddMethod(QStringLiteral("function First: Integer"), TfsCallMethodEvent(answer));
        });
    }
    bool run(const QString& text) {
        script.Clear();
        script.SetLines(text.split(u'\n'));
        if (!script.Compile())
            return false;
        script.Execute();
        return true;
    }
    TfsScript host; // holds the classes, which Clear leaves alone there
    TfsScript script;
    TfsClassVariable* base = nullptr;
    TfsClassVariable* derived = nullptr;
    int baseRuns = 0;
    int derivedRuns = 0;
};

} // namespace

TEST(ClassMembersOnDemand, ComeAtTheFirstUseOfTheClassAndOnlyOnce) {
    OnDemand mode(true);
    Counted c;
    ASSERT_TRUE(c.base && c.derived);
    ASSERT_TRUE(c.run(QStringLiteral("var i: Integer;\nbegin\n  i := 1;\nend.")));
    EXPECT_EQ(c.baseRuns, 0);
    EXPECT_EQ(c.derivedRuns, 0);

    // The derived class's member that it lacks is looked up in its ancestor;
    // the default property is the ancestor's.
    ASSERT_TRUE(c.run(QStringLiteral("var o: TOnDemandDerived; r: Integer;\nbegin\n  o := TOnDemandDerived.Create;\n"
                                     "  r := o.Answer + o[3] + o.First + o.Count;\nend.")))
        << c.script.ErrorMsg().toStdString();
    EXPECT_EQ(c.script.GetVariable(QStringLiteral("r")).toInt32(), 42 + 7 + 42 + 5);
    EXPECT_EQ(c.derivedRuns, 1);
    EXPECT_EQ(c.baseRuns, 1);
    ASSERT_TRUE(c.run(QStringLiteral("var o: TOnDemandBase; r: Integer;\nbegin\n  o := TOnDemandBase.Create;\n"
                                     "  r := o.Answer;\nend.")))
        << c.script.ErrorMsg().toStdString();
    EXPECT_EQ(c.script.GetVariable(QStringLiteral("r")).toInt32(), 42);
    EXPECT_EQ(c.baseRuns, 1);
    EXPECT_EQ(c.derivedRuns, 1);
    ASSERT_NE(c.derived->DefProperty(), nullptr);
    EXPECT_EQ(c.derived->DefProperty(), c.base->DefProperty());
}

TEST(ClassMembersOnDemand, MembersAddedDirectlyFollowThoseOfTheSource) {
    for (bool onDemand : {true, false}) {
        OnDemand mode(onDemand);
        Counted c;
        c.base->AddMethod(QStringLiteral("function Later: Integer"), TfsCallMethodEvent(answer));
        // A second source adds after everything that came before it.
        c.base->SetMemberSource([](TfsClassVariable& cls) {
            cls.AddMethod(QStringLiteral("function Last: Integer"), TfsCallMethodEvent(answer));
        });
        QStringList names;
        for (int i = 0; i < c.base->MembersCount(); ++i)
            names << c.base->Members(i)->Name();
        // The published properties come first.
        EXPECT_EQ(names, QStringList({"Count", "Answer", "Items", "Later", "Last"})) << onDemand;
        EXPECT_EQ(c.baseRuns, 1);
        EXPECT_EQ(c.base->Find(QStringLiteral("last")), c.base->Members(4));
    }
}
