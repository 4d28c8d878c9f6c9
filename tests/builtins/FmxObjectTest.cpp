// The framework object base: its tree and stacking order, who frees what,
// freeing inside an object's own event, the end of a run, the text form,
// clones and property animations.
#include "ScriptClasses.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TList.h"
#include "engine/modules/core/TMemoryStream.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/RunEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using mb::TFmxObject;
using mb::Variant;
using namespace mbtest;

namespace {

// Declared ahead because the Probe constructor calls it before its definition below.
const mb::HostClass& probeClass();

// A framework object that records what the framework would see.
class Probe : public TFmxObject {
public:
    // The call builds probeClass's static class description on first use, so the class exists
    // before any Probe does; the returned value is not needed here.
    Probe() { probeClass(); }
    explicit Probe(QString name) : Probe() { Name = std::move(name); }
    // As the framework's classes do: the tree goes before the object's own part.
    ~Probe() override {
        DestroyChildren();
        DestroyComponents();
        if (log != nullptr)
            log->push_back(QStringLiteral("~") + Name);
    }
    // These four fields are published by probeClass, so they appear in the text form, are copied
    // by Clone and can be animated by name.
    double Opacity = 1;
    int Color = 0;
    QString Text;
    bool Enabled = true;
    // Counted by the two overrides below; the tree test expects exactly one notification per
    // change.
    int parentChanges = 0, childrenChanges = 0;
    // Not owned: either null, which logs nothing, or a list that outlives the probe.
    QStringList* log = nullptr;

protected:
    // Hooks the base calls when this object gets another parent or when its list of children
    // changes.
    void ParentChanged() override { ++parentChanges; }
    void ChildrenChanged() override { ++childrenChanges; }
};

// A function-local static, built once and then shared: it describes Probe as TProbe, derived from
// the framework object class, with its four fields published.
const mb::HostClass& probeClass() {
    static const mb::HostClass c(std::in_place_type<Probe>, QStringLiteral("TProbe"), &mb::fmxObjectClass(),
                                 [](mb::HostClass& h) {
                                     h.publish(QStringLiteral("Opacity"), &Probe::Opacity);
                                     h.publish(QStringLiteral("Color"), &Probe::Color);
                                     h.publish(QStringLiteral("Text"), &Probe::Text);
                                     h.publish(QStringLiteral("Enabled"), &Probe::Enabled);
                                 });
    return c;
}

// Child names in stacking order, first child first.
QStringList names(const TFmxObject& parent) {
    QStringList out;
    for (const TFmxObject* c : parent.Children())
        out << c->Name;
    return out;
}

// InsertObject(0, c) puts c ahead of a and b, which were appended in turn, so a sits at index 1
// after one parent change.
TEST(FmxObjectTree, ChildrenAndStackingOrder) {
    Probe root(QStringLiteral("root"));
    auto* a = new Probe(QStringLiteral("a"));
    auto* b = new Probe(QStringLiteral("b"));
    auto* c = new Probe(QStringLiteral("c"));
    root.AddObject(a);
    root.AddObject(b);
    root.InsertObject(0, c);
    EXPECT_EQ(names(root), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(a->parentChanges, 1);

    // Each action works on the order the previous one left, starting from c, a, b. SetIndex(99)
    // moves b to the last place instead of failing, SetParent(nullptr) detaches a,
    // SetParent(&root) appends it at the end, and RemoveObject(0) removes by index.
    struct Step {
        std::function<void()> act;
        QStringList order;
    } steps[] = {
        {[&] { c->BringToFront(); }, {"a", "b", "c"}},       {[&] { c->SendToBack(); }, {"c", "a", "b"}},
        {[&] { b->SetIndex(0); }, {"b", "c", "a"}},          {[&] { b->SetIndex(99); }, {"c", "a", "b"}},
        {[&] { root.Exchange(c, b); }, {"b", "a", "c"}},     {[&] { root.RemoveObject(a); }, {"b", "c"}},
        {[&] { root.InsertObject(1, a); }, {"b", "a", "c"}}, {[&] { a->SetParent(nullptr); }, {"b", "c"}},
        {[&] { a->SetParent(&root); }, {"b", "c", "a"}},     {[&] { root.RemoveObject(0); }, {"c", "a"}},
    };
    for (const Step& s : steps) {
        const int before = root.childrenChanges;
        s.act();
        EXPECT_EQ(names(root), s.order);
        // Every kind of change must notify the parent exactly once.
        EXPECT_EQ(root.childrenChanges, before + 1) << s.order.join(',').toStdString();
    }
    // Removing b by index took it out of the tree without freeing it, so it has no parent and
    // index -1, and the test deletes it itself.
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Index(), -1);
    delete b;

    // A child moved under another parent leaves the first one.
    Probe other(QStringLiteral("other"));
    // a sits under root at this point; adding it to another parent takes it out of root first.
    other.AddObject(a);
    EXPECT_EQ(names(root), (QStringList{"c"}));
    EXPECT_EQ(names(other), (QStringList{"a"}));
    // An object cannot hang under itself.
    EXPECT_TRUE(raisedBy([&] { a->AddObject(&other); }).startsWith("EInvalidOperation"));
    // Besides the cycle through a child above, adding an object to its own list is refused as
    // well.
    EXPECT_TRUE(raisedBy([&] { other.AddObject(&other); }).startsWith("EInvalidOperation"));

    // The list receives handles, not pointers, which is why the check resolves them through
    // ObjectHandles.
    mb::TList list;
    auto* grand = new Probe(QStringLiteral("grand"));
    a->AddObject(grand);
    other.AddObject(new Probe(QStringLiteral("d")));
    other.AddObjectsToList(list);
    EXPECT_EQ(list.Count(), 3); // a, grand, d: depth first
    // Index 1 is grand, not d: the walk enters a's children before it moves on to a's next
    // sibling.
    EXPECT_EQ(mb::ObjectHandles::resolve(list.Items(1)), grand);
}

TEST(FmxObjectLifetime, ParentsAndOwnersFreeTheirTreesChildrenFirst) {
    QStringList log;
    auto* form = new Probe(QStringLiteral("form"));
    auto* panel = new Probe(QStringLiteral("panel"));
    auto* button = new Probe(QStringLiteral("button"));
    auto* owned = new Probe(QStringLiteral("owned")); // owned by the form, hung elsewhere
    for (Probe* p : {form, panel, button, owned})
        p->log = &log;
    form->AddObject(panel);
    panel->AddObject(button);
    // button is both panel's child and form's component, yet the log shows it freed only once.
    button->SetOwner(form);
    owned->SetOwner(form);
    // The handles are taken before the delete, so the checks below can see that freeing also
    // unregisters them.
    const std::uint32_t hButton = mb::ObjectHandles::handleOf(button);
    const std::uint32_t hOwned = mb::ObjectHandles::handleOf(owned);
    delete form;
    // Children before the object, the children's children first; owned
    // components after the children (the button was one of them already).
    EXPECT_EQ(log, (QStringList{"~button", "~panel", "~owned", "~form"}));
    EXPECT_EQ(mb::ObjectHandles::resolve(hButton), nullptr);
    EXPECT_EQ(mb::ObjectHandles::resolve(hOwned), nullptr);

    // A child freed on its own leaves its parent.
    Probe parent(QStringLiteral("p"));
    auto* child = new Probe(QStringLiteral("c"));
    parent.AddObject(child);
    EXPECT_TRUE(child->canBeFreedByScript()); // its parent would free it otherwise
    // Freeing through the script takes the child off its parent's list, so the parent cannot free
    // it a second time.
    child->destroyByScript();
    EXPECT_EQ(parent.ChildrenCount(), 0);
}

// Freeing an object while its event (or a call of it) runs waits until that
// has returned; for the script it is gone at once.
TEST(FmxObjectLifetime, FreedInsideItsOwnEventLivesUntilTheEventReturns) {
    QStringList log;
    Probe form(QStringLiteral("form"));
    auto* button = new Probe(QStringLiteral("button"));
    button->log = &log;
    form.AddObject(button);
    const std::uint32_t h = mb::ObjectHandles::handleOf(button);
    {
        // While this guard lives, the button counts as being in a call. destroyByScript
        // unregisters it, takes it off its parent and marks it freed at once, but it holds back
        // the destructor, as the empty log shows.
        TFmxObject::Busy inCall(button, TFmxObject::Busy::Call);
        button->destroyByScript();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(mb::ObjectHandles::resolve(h), nullptr);
        EXPECT_EQ(form.ChildrenCount(), 0);
        EXPECT_TRUE(button->IsFreed());
    }
    // Leaving the guard's scope ran the held-back destructor.
    EXPECT_EQ(log, (QStringList{"~button"}));

    // A parent freed while a child's event runs; after an event the objects
    // go when the event loop next runs, since the toolkit still holds them.
    log.clear();
    // A guard of kind Event defers further: even after the guard ends, nothing is freed until the
    // event loop runs.
    auto* dialog = new Probe(QStringLiteral("dialog"));
    auto* ok = new Probe(QStringLiteral("ok"));
    dialog->log = ok->log = &log;
    dialog->AddObject(ok);
    {
        TFmxObject::Busy inEvent(ok, TFmxObject::Busy::Event);
        dialog->destroyByScript();
    }
    EXPECT_TRUE(log.empty());
    // Running the event loop frees both objects, the child before its parent.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (QStringList{"~ok", "~dialog"}));
}

// Every object marked as made by the script is freed at the end of the run, hostsChild included
// although its parent is not the script's; host itself stays.
TEST(FmxObjectLifetime, TheEndOfARunFreesWhatTheScriptMadeAndLeftAlone) {
    QStringList log;
    auto* form = new Probe(QStringLiteral("form"));
    auto* child = new Probe(QStringLiteral("child"));
    auto* ownedByForm = new Probe(QStringLiteral("owned"));
    auto* lonely = new Probe(QStringLiteral("lonely"));
    Probe notTheScripts(QStringLiteral("host"));
    auto* hostsChild = new Probe(QStringLiteral("hostsChild"));
    for (Probe* p : {form, child, ownedByForm, lonely, &notTheScripts, hostsChild})
        p->log = &log;
    for (Probe* p : {form, child, ownedByForm, lonely, hostsChild})
        p->setScriptOwned(true);
    form->AddObject(child);
    ownedByForm->SetOwner(form);
    notTheScripts.AddObject(hostsChild);
    mb::finishScriptRun();
    // Sorting keeps the check independent of the order in which the objects are freed.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (QStringList{"~child", "~form", "~hostsChild", "~lonely", "~owned"}));
    // hostsChild was taken off host's list when it was freed.
    EXPECT_EQ(notTheScripts.ChildrenCount(), 0);
    // host is destroyed when the test ends; with the pointer cleared, its destructor adds nothing
    // to the log.
    notTheScripts.log = nullptr;
}

TEST(FmxObjectText, SaveAndLoadTheTree) {
    // Registers the probe class with the script's global unit, so loading the text below can
    // create TProbe objects from the class name.
    mb::ScriptGlobalUnit()->AddClass(&probeClass(), QStringLiteral("TFmxObject"));
    Probe panel(QStringLiteral("Panel1"));
    panel.Tag = 3;
    // An apostrophe and a line break show how text values are quoted.
    panel.Text = QStringLiteral("It's\r\ntwo");
    panel.Opacity = 0.125;
    auto* button = new Probe(QStringLiteral("Button1"));
    button->Enabled = false;
    button->Color = -16777216;
    panel.AddObject(button);
    // This child has no name, so the text writes it as object TProbe without one.
    panel.AddObject(new Probe());
    mb::TMemoryStream stream;
    panel.SaveToStream(stream);
    // Properties come out sorted by name, including BindingName, StyleName and Tag from the base
    // classes. An apostrophe is doubled inside quotes, the control characters are written as
    // #13#10 between quoted parts, booleans as True and False, and an opacity of 1.0 as 1.
    const QByteArray text = "object Panel1: TProbe\n"
                            "  BindingName = ''\n"
                            "  Color = 0\n"
                            "  Enabled = True\n"
                            "  Opacity = 0.125\n"
                            "  StyleName = ''\n"
                            "  Tag = 3\n"
                            "  Text = 'It''s'#13#10'two'\n"
                            "  object Button1: TProbe\n"
                            "    BindingName = ''\n"
                            "    Color = -16777216\n"
                            "    Enabled = False\n"
                            "    Opacity = 1\n"
                            "    StyleName = ''\n"
                            "    Tag = 0\n"
                            "    Text = ''\n"
                            "  end\n"
                            "  object TProbe\n"
                            "    BindingName = ''\n"
                            "    Color = 0\n"
                            "    Enabled = True\n"
                            "    Opacity = 1\n"
                            "    StyleName = ''\n"
                            "    Tag = 0\n"
                            "    Text = ''\n"
                            "  end\n"
                            "end\n";
    EXPECT_EQ(stream.bytes(), text);

    Probe copy;
    // copy already has a child; after the load it holds exactly the two children from the stream,
    // so loading replaces the old ones.
    copy.AddObject(new Probe(QStringLiteral("replaced")));
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.Name, QStringLiteral("Panel1"));
    EXPECT_EQ(copy.Text, panel.Text);
    EXPECT_EQ(copy.Opacity, 0.125);
    ASSERT_EQ(copy.ChildrenCount(), 2);
    // The child is built from the class name in the text, so it is a Probe again.
    auto* loaded = dynamic_cast<Probe*>(copy.Child(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name, QStringLiteral("Button1"));
    EXPECT_FALSE(loaded->Enabled);
    EXPECT_EQ(loaded->Color, -16777216);

    // An unknown class, an unknown property, an unclosed quote, a missing end, and a property with
    // no object line before it each raise EReadError with its own message.
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"object A: TProbe\n  object B: TNoSuchClass\n  end\nend\n",
         "EReadError: Class TNoSuchClass not found"},
        {"object A: TProbe\n  Nonsense = 1\nend\n", "EReadError: Property Nonsense does not exist"},
        {"object A: TProbe\n  Tag = 'x\nend\n", "EReadError: Invalid property value: 'x"},
        {"object A: TProbe\n  Tag = 1\n", "EReadError: Invalid stream format"},
        {"Tag = 1\n", "EReadError: Invalid stream format"},
    };
    for (const Bad& b : bad) {
        mb::TMemoryStream s;
        s.WriteBytes(b.text);
        s.SetPosition(0);
        // A fresh target for every case, so a failed load leaves nothing behind for the next one.
        Probe target;
        EXPECT_EQ(raisedBy([&] { target.LoadFromStream(s); }), QString::fromLatin1(b.error)) << b.text;
    }
}

TEST(FmxObjectText, CloneCopiesPropertiesAndChildren) {
    Probe owner(QStringLiteral("owner"));
    Probe original(QStringLiteral("orig"));
    original.Text = QStringLiteral("t");
    original.Opacity = 0.5;
    original.Tag = 7;
    auto* child = new Probe(QStringLiteral("kid"));
    child->Color = 42;
    original.AddObject(child);
    // Clone returns a new object that the caller owns, with the given owner set; the unique_ptr
    // frees it together with its child.
    std::unique_ptr<TFmxObject> copy(original.Clone(&owner));
    auto* p = dynamic_cast<Probe*>(copy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner(), &owner);
    EXPECT_EQ(p->Text, QStringLiteral("t"));
    EXPECT_EQ(p->Opacity, 0.5);
    EXPECT_EQ(p->Tag, 7);
    EXPECT_TRUE(p->Name.isEmpty()); // a name belongs to one object
    ASSERT_EQ(p->ChildrenCount(), 1);
    // The copy's child is a new object rather than the original moved over, and the original keeps
    // its own child.
    EXPECT_NE(p->Child(0), child);
    EXPECT_EQ(dynamic_cast<Probe*>(p->Child(0))->Color, 42);
    EXPECT_EQ(original.ChildrenCount(), 1);
}

// AnimateFloatWait blocks until the value reaches its target: 0.15 seconds must take at least 140
// ms, which leaves 10 ms for timer slack.
TEST(FmxObjectAnimation, PropertiesMoveLinearlyToTheirTargets) {
    Probe p;
    p.Opacity = 0;
    QElapsedTimer clock;
    clock.start();
    p.AnimateFloatWait(QStringLiteral("Opacity"), 1, 0.15);
    EXPECT_EQ(p.Opacity, 1.0);
    EXPECT_GE(clock.elapsed(), 140);

    // Halfway through, the value is between the ends; a stop leaves it there.
    p.AnimateFloat(QStringLiteral("Opacity"), 0, 10);
    // AnimateFloat returns at once and runs over 10 seconds while events are processed; after
    // about 100 ms the value must lie strictly between its ends.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The property name is given in lower case here, so name matching ignores case.
    p.StopPropertyAnimation(QStringLiteral("opacity"));
    const double stopped = p.Opacity;
    EXPECT_LT(stopped, 1.0);
    EXPECT_GT(stopped, 0.0);
    wait.restart();
    while (wait.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Another 60 ms of events must leave the value where the stop left it.
    EXPECT_EQ(p.Opacity, stopped);

    // Colours move channel by channel.
    p.Color = static_cast<int>(0xFF000000u);
    // With a duration of 0 the target is set at once, so the value can be checked right after the
    // call.
    p.AnimateColor(QStringLiteral("Color"), 0xFF0000FFu, 0);
    EXPECT_EQ(static_cast<quint32>(p.Color), 0xFF0000FFu);

    // Text holds a string, not a number, and Nothing is no property at all; both raise
    // EPropertyError.
    EXPECT_TRUE(raisedBy([&] { p.AnimateFloat(QStringLiteral("Text"), 1, 1); }).startsWith("EPropertyError"));
    EXPECT_TRUE(
        raisedBy([&] { p.AnimateFloat(QStringLiteral("Nothing"), 1, 1); }).startsWith("EPropertyError"));
}

// abortAll fires after 50 ms and must end a 30-second wait early; the 5000 ms bound only loosely
// checks that. resetAbort clears the abort so that later loops are not cut short.
TEST(FmxObjectAnimation, AnAbortEndsTheWait) {
    Probe p;
    QTimer::singleShot(50, [] { mb::ModalLoop::abortAll(); });
    QElapsedTimer clock;
    clock.start();
    p.AnimateFloatWait(QStringLiteral("Opacity"), 0, 30);
    EXPECT_LT(clock.elapsed(), 5000);
    mb::ModalLoop::resetAbort();
}

// The two enumeration types are registered as integers, and TfsDragObject derives from TPersistent
// and has a Files member.
TEST(FmxObjectModule, RegistrationsAndDispatch) {
    ScriptClasses s;
    mb::TfsScript* g = mb::ScriptGlobalUnit();
    for (const char* type : {"TAnimationType", "TInterpolationType"}) {
        mb::TfsCustomVariable* t = g->Find(QString::fromLatin1(type));
        ASSERT_NE(t, nullptr) << type;
        EXPECT_EQ(t->Typ(), mb::fvtInt) << type;
    }
    mb::TfsClassVariable* drag = g->FindClass(QStringLiteral("TfsDragObject"));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->Ancestor(), QStringLiteral("TPersistent"));
    EXPECT_NE(drag->Find(QStringLiteral("Files")), nullptr);
    EXPECT_NE(s.member("TFmxObject", "BindingName"), nullptr);
    EXPECT_NE(s.member("TFmxObject", "Tag"), nullptr); // published by TComponent

    // Variant(0) passes a nil owner.
    Variant parent = s.create("TFmxObject", {Variant(0)});
    Variant child = s.create("TFmxObject", {Variant(0)});
    // Assigning Parent through the script hangs child under parent at index 0.
    s.assign(child, "TFmxObject", "Parent", parent);
    EXPECT_EQ(s.call(child, "TFmxObject", "Index").toInt32(), 0);
    EXPECT_EQ(s.call(child, "TFmxObject", "Parent").toObject(), parent.toObject());
    // RemoveObject arrives under one name for both of its forms.
    s.call(parent, "TFmxObject", "RemoveObject", {child});
    // A nil parent reads back as 0.
    EXPECT_EQ(s.call(child, "TFmxObject", "Parent").toInt32(), 0);
    s.call(parent, "TFmxObject", "AddObject", {child});
    s.call(parent, "TFmxObject", "RemoveObject", {Variant(0)});
    EXPECT_EQ(s.call(child, "TFmxObject", "Index").toInt32(), 0); // nil: nothing
    // Styles and named animations do nothing.
    EXPECT_EQ(s.call(parent, "TFmxObject", "FindStyleResource", {Variant(QStringLiteral("x"))}).toInt32(), 0);
    // Even with a nil owner the clone comes back as a handle; it and parent are then freed through
    // TObject.Free.
    Variant copy = s.call(parent, "TFmxObject", "Clone", {Variant(0)});
    ASSERT_TRUE(copy.isHandle());
    s.call(copy, "TObject", "Free");
    s.call(parent, "TObject", "Free");
    // Freeing parent also freed its child, so the child's handle no longer resolves.
    EXPECT_EQ(mb::ObjectHandles::resolve(static_cast<std::uint32_t>(child.rawInt())), nullptr);
}

} // namespace
