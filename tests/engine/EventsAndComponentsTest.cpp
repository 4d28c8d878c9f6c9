/*
 * Checks how script procedures are bound to host events and how forms register their components. A
 * host class publishes an OnClick event whose setter stores the bridge on the Button. Writing a
 * procedure name through the event helper builds a NotifyBridge that runs the procedure with the
 * sender; any other name raises, and writing 0 clears the handler. A further test checks that a
 * handler is not reentered by its own event. The last test checks that AddForm registers the
 * form's class, ancestor and named components, while a lone component is ignored.
 */
#include "TreeBuilder.h"

#include "engine/classes/TfsCustomEvent.h"

#include <gtest/gtest.h>

using namespace mbtest;

namespace {

// A host object with one event property and owned components.
class Button : public ScriptObject {
public:
    // Holds the bridge the published OnClick setter was last given; null while no handler is
    // assigned.
    TfsCustomEvent* onClick = nullptr;
    QString name = QStringLiteral("Button1");
    std::vector<ScriptObject*> children;
    bool isComponent() const override { return true; }
    QString componentName() const override { return name; }
    // Returns the children, which form registration reads to add one member per named component.
    std::vector<ScriptObject*> ownedComponents() const override { return children; }
};

// A separate type so that moduleClass can describe it as a class derived from TDataModule.
class Module : public Button {};

const HostClass& buttonClass() {
    // Built once on first call. The in_place_type ties TButton to Button objects, and the setup
    // callback publishes OnClick with a setter that stores the bridge it is given.
    static HostClass c(std::in_place_type<Button>, QStringLiteral("TButton"), nullptr, [](HostClass& cls) {
        cls.publishEvent(QStringLiteral("OnClick"), [](ScriptObject& o, TfsCustomEvent* bridge) {
            static_cast<Button&>(o).onClick = bridge;
        });
    });
    return c;
}

const HostClass& dataModuleClass() {
    // Only a name and a parent, TButton, so TDataModule inherits the published OnClick.
    static HostClass c(QStringLiteral("TDataModule"), &buttonClass());
    return c;
}

const HostClass& moduleClass() {
    static HostClass c(std::in_place_type<Module>, QStringLiteral("TMyModule"), &dataModuleClass());
    return c;
}

// A bridge that passes one argument (the sender) to the handler.
class NotifyBridge : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    // Passes the bridge's instance as the single object argument, which the handler receives as
    // its Sender.
    void fire() {
        TVarRec sender;
        sender.kind = TVarRec::Object;
        sender.object = Instance();
        RunEventHandler({sender});
    }
};

} // namespace

TEST(Events, AssigningProceduresAndClearingHandlers) {
    Tree t;
    // Registers TButton; its OnClick member gets a factory that wraps the target object and chosen
    // procedure in a NotifyBridge.
    TfsClassVariable* cls = t.main.AddClass(&buttonClass(), QString());
    TfsEventHelper* onClick =
        cls->AddEvent(QStringLiteral("OnClick"), [](ScriptObject* inst, TfsProcVariable* proc) {
            return std::make_unique<NotifyBridge>(inst, proc);
        });
    // procedure Clicked(Sender: TObject); begin count := count + 1; last := Sender end
    TfsVariable* count = t.var(QStringLiteral("count"), fvtInt, Variant(0));
    TfsVariable* last = t.var(QStringLiteral("last"), fvtVariant);
    TfsProcVariable* clicked = t.proc(QStringLiteral("Clicked"), false);
    TfsParamItem* sender = t.param(clicked, QStringLiteral("Sender"), fvtClass);
    TfsScript* local = clicked->Prog();
    // The handler body: count := count + 1 and last := Sender, so one run shows both that it ran
    // and what sender it got.
    t.assignOptimized(local->Statement(), count, t.expr({t.dsgn(count, local), "+", 1}, nullptr, local));
    t.assign(local->Statement(), t.dsgn(last, local), t.expr({t.dsgn(sender, local)}, nullptr, local));

    Button b;
    Variant h = Variant::fromObject(&b);
    // Points the helper at b and at the main script before each write, so every assignment below
    // targets the same object.
    auto assign = [&](const Variant& v) {
        onClick->SetParentValue(h);
        onClick->SetProg(&t.main);
        onClick->SetValue(v);
    };
    assign(S("clicked"));
    ASSERT_NE(b.onClick, nullptr);
    // Firing the stored bridge runs Clicked with b as its sender.
    static_cast<NotifyBridge*>(b.onClick)->fire();
    EXPECT_EQ(count->GetValue().rawInt(), 1);
    EXPECT_EQ(last->GetValue().toObject(), &b);
    EXPECT_EQ(onClick->GetValue().rawString(), QString()); // reading yields the empty text

    // A variable name and an unknown name are refused with the same message.
    EXPECT_EQ(raised([&] { assign(S("count")); }),
              QStringLiteral("Exception: Event handler must be a procedure"));
    EXPECT_EQ(raised([&] { assign(S("NoSuchName")); }),
              QStringLiteral("Exception: Event handler must be a procedure"));
    assign(Variant(0)); // "0" removes the handler
    EXPECT_EQ(b.onClick, nullptr);
}

TEST(Events, AHandlerIsNotReenteredByItsOwnEvent) {
    Tree t;
    TfsProcVariable* p = t.proc(QStringLiteral("P"), false);
    TfsVariable* runs = t.var(QStringLiteral("runs"), fvtInt, Variant(0));
    Button b;
    // A bridge for object b whose handler is P.
    NotifyBridge bridge(&b, p);
    // The handler fires its own event once more; the nested event is dropped.
    TfsMethodHelper* fire = t.host(QStringLiteral("procedure Fire"),
                                   [&](ScriptObject*, const HostClass*, const QString&, Variant&) {
                                       bridge.fire();
                                       return Variant(0);
                                   });
    t.assignOptimized(p->Prog()->Statement(), runs,
                      t.expr({t.dsgn(runs, p->Prog()), "+", 1}, nullptr, p->Prog()));
    t.callStmt(p->Prog()->Statement(), t.dsgn(fire, p->Prog()));
    // The outer fire runs P, and P calls Fire, which fires the same bridge again; runs is 1
    // because that nested run is dropped.
    bridge.fire();
    EXPECT_EQ(runs->GetValue().rawInt(), 1);
    // Once the run is over the handler has no parameters left, so index 0 is out of bounds.
    EXPECT_EQ(raised([&] { bridge.HandlerParam(0); }),
              QStringLiteral("EListError: List index out of bounds (0)"));
}

TEST(Components, AddComponentRegistersTheFormAndItsComponents) {
    Tree t;
    t.main.AddClass(&dataModuleClass(), QString());
    ASSERT_EQ(moduleClass().parent(), &dataModuleClass()); // describes Module
    Module m;
    m.name = QStringLiteral("Module1");
    Button child;
    child.name = QStringLiteral("btnGo");
    m.children.push_back(&child);
    // Registers the form: its class TMyModule under the ancestor TDataModule, one member per
    // component, and the form itself under its component name.
    t.main.AddForm(&m);
    TfsClassVariable* cls = t.main.FindClass(QStringLiteral("TMyModule"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), QStringLiteral("TDataModule"));
    // Member and component lookups ignore case: btngo and BTNGO both find btnGo.
    TfsCustomHelper* member = cls->Find(QStringLiteral("btngo"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->TypeName(), QStringLiteral("TButton"));
    EXPECT_EQ(member->GetValue().toObject(), &child);
    EXPECT_EQ(t.value(QStringLiteral("Module1")).toObject(), &m);
    EXPECT_EQ(m.findComponent(QStringLiteral("BTNGO")), &child);

    // A component of no form or data-module class is ignored altogether.
    Tree u;
    Button plain;
    plain.name = QStringLiteral("Lonely");
    // TButton is not a form or data-module class, so neither the component nor its class is
    // registered.
    u.main.AddComponent(&plain);
    EXPECT_EQ(u.main.FindLocal(QStringLiteral("Lonely")), nullptr);
    EXPECT_EQ(u.main.FindLocal(QStringLiteral("TButton")), nullptr);
}
