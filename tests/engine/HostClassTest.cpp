/*
 * Tests how C++ host classes are exposed to the script engine. Each HostClass describes a C++
 * type, its published fields, accessor pairs and enum fields, and an optional ancestor. The
 * fixture registers these classes in a TfsScript under a named ancestor and gets TfsClassVariable
 * objects back. A test reaches a member through its helper by first setting the object handle as
 * parent value and then reading or writing it. Host call-backs append each invocation to a shared
 * vector, so tests can check the instance, class, upper-cased name and parameter array the engine
 * passed.
 */
#include "engine/objects/HostClass.h"
#include "TreeBuilder.h"
#include "engine/classes/TfsClassVariable.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <gtest/gtest.h>

using namespace mb;
using mbtest::raised;

namespace {

// Holds one field of each published kind (32-bit and 64-bit integer, string, character, Boolean,
// float), so one object exercises every conversion path of a published field.
class Base : public ScriptObject {
public:
    int Count = 0;
    qint64 Big = 0;
    QString Label;
    QChar Letter = u'a';
    bool Flag = false;
    double Ratio = 0;
};

// title() prefixes "T:" to Label, so reading Title returns something different from the stored
// field. That shows the getter ran rather than a direct field read.
class Derived : public Base {
public:
    int mode = 0;
    QString title() const { return QStringLiteral("T:") + Label; }
    void setTitle(const QString& t) { Label = t; }
};

// Has no published members and is not derived from Base. Tests use it as the wrong-class object in
// typecast and member-call checks.
class Unrelated : public ScriptObject {};

// The function-local static builds the class once, on first call, and keeps that address for the
// whole process. This is why tests can compare recorded class pointers with &baseClass().
const HostClass& baseClass() {
    static HostClass cls(std::in_place_type<Base>, QStringLiteral("TBase"), nullptr, [](HostClass& c) {
        c.publish(QStringLiteral("Count"), &Base::Count);
        c.publish(QStringLiteral("Big"), &Base::Big);
        c.publish(QStringLiteral("Label"), &Base::Label);
        c.publish(QStringLiteral("Letter"), &Base::Letter);
        c.publish(QStringLiteral("Flag"), &Base::Flag);
        c.publish(QStringLiteral("Ratio"), &Base::Ratio);
    });
    return cls;
}

const HostClass& derivedClass() {
    // Passing &baseClass() as the ancestor makes sure TBase is built before TDerived and links
    // Derived's members to the inherited ones.
    static HostClass cls(std::in_place_type<Derived>, QStringLiteral("TDerived"), &baseClass(),
                         [](HostClass& c) {
                             c.publish(QStringLiteral("Title"), &Derived::title, &Derived::setTitle);
                             c.publishEnum(QStringLiteral("Mode"), QStringLiteral("TMode"), &Derived::mode);
                         });
    return cls;
}

const HostClass& unrelatedClass() {
    static HostClass cls(std::in_place_type<Unrelated>, QStringLiteral("TUnrelated"), nullptr);
    return cls;
}

// One recorded host invocation. The instance is null for plain script functions, and the class is
// the one the member was declared on.
struct Call {
    ScriptObject* instance;
    const HostClass* cls;
    QString name;
    Variant params;
};

// Each test gets a fresh script with the three host classes registered. The test then adds methods
// and properties to the returned class variables.
struct Classes : ::testing::Test {
    TfsScript script;
    std::vector<Call> calls;
    TfsClassVariable* base = nullptr;
    TfsClassVariable* derived = nullptr;

    Classes() {
        // The global unit is made the parent before classes are added, so global names such as
        // TObject can be looked up.
        script.SetParent(ScriptGlobalUnit());
        base = script.AddClass(&baseClass(), QStringLiteral("TObject"));
        // TDerived is registered after TBase, and its ancestor name refers to the class registered
        // on the previous line.
        derived = script.AddClass(&derivedClass(), QStringLiteral("TBase"));
        script.AddClass(&unrelatedClass(), QString());
    }

    // Returns a call-back that records the call and always returns the fixed result, which
    // defaults to 0. That is enough for procedures and for checking call arguments.
    TfsCallMethodEvent recorder(Variant result = Variant(0)) {
        return
            [this, result](ScriptObject* inst, const HostClass* cls, const QString& name, Variant& params) {
                calls.push_back({inst, cls, name, params});
                return result;
            };
    }

    // What a designator does: context, then the call.
    static Variant use(TfsCustomHelper* h, const Variant& object) {
        // The parent value is the object handle the member acts on. It must be set before
        // GetValue, or the helper works on whatever parent was set last.
        h->SetParentValue(object);
        return h->GetValue();
    }
    static void assign(TfsCustomHelper* h, const Variant& object, const Variant& v) {
        h->SetParentValue(object);
        h->SetValue(v);
    }
};

} // namespace

TEST_F(Classes, RegistrationAndMemberLookup) {
    ASSERT_NE(base, nullptr);
    ASSERT_NE(derived, nullptr);
    // Registering the same HostClass a second time returns nullptr instead of a second class
    // variable.
    EXPECT_EQ(script.AddClass(&baseClass(), QString()), nullptr); // visible: refused
    EXPECT_EQ(derived->Typ(), fvtClass);
    EXPECT_EQ(derived->TypeName(), QStringLiteral("TDerived"));
    // Published properties first, sorted by name, inherited ones included.
    QStringList names;
    // Members(i) is iterated in index order, so this checks the stored order: inherited and own
    // published members merged and sorted by name.
    for (int i = 0; i < derived->MembersCount(); ++i)
        names << derived->Members(i)->Name();
    EXPECT_EQ(names, QStringList({"Big", "Count", "Flag", "Label", "Letter", "Mode", "Ratio", "Title"}));
    struct Case {
        const char* name;
        TfsVarType typ;
        const char* typeName;
    };
    // Only Flag and Mode report a type name; the other published kinds leave it empty.
    const Case kinds[] = {{"Big", fvtInt64, ""},    {"Count", fvtInt, ""},   {"Flag", fvtBool, "Boolean"},
                          {"Label", fvtString, ""}, {"Letter", fvtChar, ""}, {"Mode", fvtEnum, "TMode"},
                          {"Ratio", fvtFloat, ""}};
    for (const Case& k : kinds) {
        // The names are looked up in lower case, so a match shows that Find ignores case.
        TfsCustomHelper* m = derived->Find(QString::fromLatin1(k.name).toLower());
        ASSERT_NE(m, nullptr) << k.name;
        EXPECT_EQ(m->Typ(), k.typ) << k.name;
        EXPECT_EQ(m->TypeName(), QString::fromLatin1(k.typeName)) << k.name;
    }
    // A member of the ancestor is found; the class's own member of the same name wins.
    TfsMethodHelper* baseClear = base->AddMethod(QStringLiteral("procedure Clear"), recorder());
    TfsMethodHelper* baseOnly = base->AddMethod(QStringLiteral("function Only: Integer"), recorder());
    TfsMethodHelper* ownClear = derived->AddMethod(QStringLiteral("procedure Clear"), recorder());
    // Both classes declare Clear, and the derived class's own method shadows the inherited one.
    // Only, declared on the base alone, is still found through the ancestor.
    EXPECT_EQ(derived->Find(QStringLiteral("CLEAR")), ownClear);
    EXPECT_EQ(derived->Find(QStringLiteral("only")), baseOnly);
    EXPECT_EQ(base->Find(QStringLiteral("Clear")), baseClear);
    EXPECT_EQ(derived->Find(QStringLiteral("Nothing")), nullptr);
    EXPECT_TRUE(ClassNamesCompatible(QStringLiteral("TBase"), QStringLiteral("TDerived"), &script));
    EXPECT_FALSE(ClassNamesCompatible(QStringLiteral("TDerived"), QStringLiteral("TBase"), &script));
    // TObject may or may not be a known class in the global unit. The expectation is tied to that
    // lookup, so it holds either way.
    EXPECT_TRUE(ClassNamesCompatible(QStringLiteral("TObject"), QStringLiteral("TDerived"), &script) ==
                (script.FindClass(QStringLiteral("TObject")) != nullptr));
}

TEST_F(Classes, HostFunctionCallPassesArgumentsAndWritesVarsBack) {
    script.AddMethod(
        QStringLiteral("function F(a: Integer; var b: String): Integer"),
        TfsCallMethodEvent([this](ScriptObject* inst, const HostClass* cls, const QString& name, Variant& p) {
            calls.push_back({inst, cls, name, p});
            p.setArrayElement(0, Variant(100));
            p.setArrayElement(1, Variant(QStringLiteral("changed")));
            return Variant(42);
        }));
    auto* f = static_cast<TfsMethodHelper*>(script.FindLocal(QStringLiteral("F")));
    f->GetParam(0)->SetValue(Variant(1));
    f->GetParam(1)->SetValue(Variant(QStringLiteral("s")));
    EXPECT_EQ(f->GetValue().rawInt(), 42);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("F"));
    EXPECT_EQ(calls[0].instance, nullptr);
    EXPECT_EQ(calls[0].cls, nullptr);
    EXPECT_EQ(calls[0].params.arrayElement(0).rawInt(), 1);
    EXPECT_EQ(calls[0].params.arrayElement(1).rawString(), QStringLiteral("s"));
    EXPECT_EQ(f->GetParam(1)->GetValue().rawString(), QStringLiteral("changed")); // var parameter
    EXPECT_EQ(f->GetParam(0)->GetValue().rawInt(), 1);                            // value parameter

    script.AddMethod(QStringLiteral("procedure Quit"), recorder());
    auto* quit = static_cast<TfsMethodHelper*>(script.FindLocal(QStringLiteral("quit")));
    quit->GetValue();
    // A procedure without parameters gets an empty Variant instead of an empty array. The reported
    // name is upper case, "QUIT", although it was registered as "Quit".
    EXPECT_TRUE(calls.back().params.isEmpty()); // no parameters: Unassigned
    EXPECT_EQ(calls.back().name, QStringLiteral("QUIT"));
}

TEST_F(Classes, IndexedAndDefaultProperties) {
    TfsMethodHelper* items =
        derived->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"),
                                    QStringLiteral("String"), recorder(Variant(QStringLiteral("it"))));
    EXPECT_EQ(derived->DefProperty(), items);
    // The generated signature names the index parameter p0 and turns the property into a function
    // of its index.
    EXPECT_EQ(items->Syntax(), QStringLiteral("function Items(p0: Integer): String"));
    auto* obj = new Derived;
    Variant h = Variant::fromObject(obj);
    items->GetParam(0)->SetValue(Variant(3));
    EXPECT_EQ(use(items, h).rawString(), QStringLiteral("it"));
    // The getter is reported as the property name with ".GET". Its parameter array has high bound
    // 0, so it holds just the index.
    EXPECT_EQ(calls.back().name, QStringLiteral("ITEMS.GET"));
    EXPECT_EQ(calls.back().instance, obj);
    EXPECT_EQ(calls.back().cls, &derivedClass());
    EXPECT_EQ(calls.back().params.arrayHighBound(1), 0);
    assign(items, h, Variant(QStringLiteral("v")));
    EXPECT_EQ(calls.back().name, QStringLiteral("ITEMS.SET"));
    // The setter's array has high bound 1: element 0 is the index (3) and element 1 is the value
    // being assigned ("v").
    EXPECT_EQ(calls.back().params.arrayHighBound(1), 1);
    EXPECT_EQ(calls.back().params.arrayElement(0).rawInt(), 3);
    EXPECT_EQ(calls.back().params.arrayElement(1).rawString(), QStringLiteral("v"));
    // A class registered later with this ancestor takes over its default property.
    static HostClass sub(std::in_place_type<ScriptObject>, QStringLiteral("TSub"), &derivedClass());
    TfsClassVariable* subVar = script.AddClass(&sub, QStringLiteral("TDerived"));
    EXPECT_EQ(subVar->DefProperty(), items);
    // The New call-back form reads arguments and the assigned value itself.
    TfsMethodHelper* names = derived->AddIndexProperty(
        QStringLiteral("Names"), QStringLiteral("Integer, String"), QStringLiteral("Integer"),
        TfsCallMethodNewEvent(
            [this](ScriptObject* inst, const HostClass* cls, const QString& name, TfsMethodHelper& m) {
                calls.push_back(
                    {inst, cls, name, Variant::fromList({m.GetVParam(0), m.GetVParam(1), m.GetVParam(2)})});
                return Variant(5);
            }));
    names->GetParam(0)->SetValue(Variant(1));
    names->GetParam(1)->SetValue(Variant(QStringLiteral("k")));
    assign(names, h, Variant(9));
    EXPECT_EQ(calls.back().name, QStringLiteral("NAMES.SET"));
    EXPECT_EQ(calls.back().params.arrayElement(2).rawInt(), 9);
    // After the assignment, slot 2 is Null again. A later read through GetVParam(2) therefore does
    // not see a stale value.
    EXPECT_TRUE(names->GetVParam(2).isNull()); // only during the assignment
    delete obj;
}

TEST_F(Classes, PublishedPropertiesReadAndWriteByKind) {
    auto* obj = new Derived;
    Variant h = Variant::fromObject(obj);
    auto prop = [&](const char* n) { return derived->Find(QString::fromLatin1(n)); };
    // A float assigned to the Integer field ends up as 2, so the fractional part is dropped, not
    // rejected.
    assign(prop("Count"), h, Variant(2.5));
    EXPECT_EQ(obj->Count, 2);
    assign(prop("Big"), h, Variant(static_cast<long long>(1) << 40)); // 64-bit both ways
    EXPECT_EQ(obj->Big, static_cast<qint64>(1) << 40);
    EXPECT_EQ(use(prop("Big"), h).rawInt(), static_cast<qint64>(1) << 40);
    assign(prop("Flag"), h, Variant(true));
    EXPECT_TRUE(obj->Flag);
    EXPECT_EQ(use(prop("Flag"), h).varType(), varBoolean);
    // A longer string assigned to a Char keeps only its first character, 'x'. An empty string
    // raises EConvertError and leaves the field as 'x'.
    assign(prop("Letter"), h, Variant(QStringLiteral("xyz")));
    EXPECT_EQ(obj->Letter, u'x');
    EXPECT_EQ(raised([&] { assign(prop("Letter"), h, Variant(QString())); }),
              QStringLiteral("EConvertError: Cannot assign an empty string to a character"));
    EXPECT_EQ(use(prop("Letter"), h).rawString(), QStringLiteral("x"));
    assign(prop("Title"), h, Variant(QStringLiteral("abc")));
    EXPECT_EQ(use(prop("Title"), h).rawString(), QStringLiteral("T:abc"));
    assign(prop("Mode"), h, Variant(2));
    EXPECT_EQ(obj->mode, 2);
    // A numeric string is converted to float on assignment, so "0.5" stores 0.5.
    assign(prop("Ratio"), h, Variant(QStringLiteral("0.5")));
    EXPECT_EQ(obj->Ratio, 0.5);
    // No object: reading gives Null (False for a Boolean), writing raises.
    EXPECT_TRUE(use(prop("Count"), Variant(0)).isNull());
    EXPECT_EQ(use(prop("Flag"), Variant(0)).rawBool(), false);
    EXPECT_EQ(raised([&] { assign(prop("Count"), Variant(0), Variant(1)); }),
              QStringLiteral("EInvalidPointer: Invalid object reference (nil)"));
    // A cast to a class the object lacks the property of: Null, assignment ignored.
    auto* other = new Unrelated;
    Variant o = Variant::fromObject(other);
    // Unrelated has no Count, so the read yields Null. The write on the next line is silently
    // ignored and raises nothing.
    EXPECT_TRUE(use(prop("Count"), o).isNull());
    assign(prop("Count"), o, Variant(1));
    delete other;
    delete obj;
}

TEST_F(Classes, EventServedPropertiesAndBooleanReading) {
    // The getter returns the integer 5 for a Boolean property. The read gives true, and after
    // stored = 0 it gives false, so a nonzero value reads as true.
    int stored = 5;
    TfsPropertyHelper* flag = derived->AddProperty(
        QStringLiteral("Visible"), QStringLiteral("Boolean"),
        [&](ScriptObject*, const HostClass* cls, const QString& name) {
            EXPECT_EQ(cls, &derivedClass());
            EXPECT_EQ(name, QStringLiteral("VISIBLE"));
            return Variant(stored);
        },
        [&](ScriptObject*, const HostClass*, const QString&, const Variant& v) { stored = v.toInt32(); });
    TfsPropertyHelper* ro =
        derived->AddProperty(QStringLiteral("Size"), QStringLiteral("Integer"),
                             [](ScriptObject*, const HostClass*, const QString&) { return Variant(1); });
    EXPECT_TRUE(ro->IsReadOnly());
    auto* obj = new Derived;
    Variant h = Variant::fromObject(obj);
    EXPECT_EQ(use(flag, h).rawBool(), true);
    stored = 0;
    EXPECT_EQ(use(flag, h).rawBool(), false);
    assign(flag, h, Variant(7));
    EXPECT_EQ(stored, 7);
    assign(ro, h, Variant(3)); // ignored
    EXPECT_EQ(raised([&] { use(flag, Variant(0)); }),
              QStringLiteral("EInvalidPointer: Invalid object reference (nil)"));
    delete obj;
}

TEST_F(Classes, MemberCallsCheckTheObject) {
    TfsMethodHelper* clear = derived->AddMethod(QStringLiteral("procedure Clear"), recorder());
    TfsMethodHelper* free = base->AddMethod(QStringLiteral("procedure Free"), recorder());
    auto* other = new Unrelated;
    auto* obj = new Derived;
    // An object of the wrong class is refused with EInvalidCast before the call-back runs, which
    // is why calls stays empty.
    EXPECT_EQ(raised([&] { use(clear, Variant::fromObject(other)); }),
              QStringLiteral("EInvalidCast: Invalid class typecast"));
    EXPECT_TRUE(calls.empty());
    use(clear, Variant::fromObject(obj));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instance, obj);
    // Stale and forged handles, and plain numbers.
    Variant stale = Variant::fromObject(other);
    delete other;
    EXPECT_EQ(raised([&] { use(clear, stale); }),
              QStringLiteral("EInvalidPointer: Invalid object reference"));
    EXPECT_EQ(raised([&] { use(clear, Variant(12345)); }),
              QStringLiteral("EInvalidPointer: Invalid object reference"));
    EXPECT_EQ(raised([&] { use(clear, Variant::fromHandle(0x12345)); }),
              QStringLiteral("EInvalidPointer: Invalid object reference"));
    EXPECT_EQ(raised([&] { use(clear, Variant(0)); }),
              QStringLiteral("EInvalidPointer: Invalid object reference (nil)"));
    // Free on nil does nothing.
    use(free, Variant(0));
    use(free, Variant::null());
    EXPECT_EQ(calls.size(), 1u);
    delete obj;
}

TEST_F(Classes, TwoStepConstruction) {
    TfsMethodHelper* create = base->AddConstructor(
        QStringLiteral("constructor Create"),
        TfsCallMethodEvent([this](ScriptObject* inst, const HostClass* cls, const QString& name, Variant& p) {
            calls.push_back({inst, cls, name, p});
            // Build an object of the raw instance's class.
            return Variant::fromObject(inst->hostClass()->newInstance().release());
        }));
    TfsMethodHelper* clear = derived->AddMethod(QStringLiteral("procedure Clear"), recorder());
    EXPECT_EQ(create->Typ(), fvtConstructor);
    EXPECT_EQ(create->Syntax(), QStringLiteral("function Create: Constructor"));

    // TDerived.Create: the class yields a raw TDerived, Create (on TBase) builds it.
    Variant raw = derived->GetValue();
    ScriptObject* rawObj = raw.toObject();
    ASSERT_TRUE(rawObj->isRaw());
    EXPECT_EQ(rawObj->hostClass(), &derivedClass());
    Variant made = use(create, raw);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("CREATE"));
    EXPECT_EQ(calls[0].cls, &baseClass());
    // The built object is given the raw instance's handle number. Values already holding that
    // handle now refer to the built object.
    EXPECT_EQ(made.rawInt(), raw.rawInt()); // the object took over the raw instance's handle
    ScriptObject* built = made.toObject();
    EXPECT_FALSE(built->isRaw());
    EXPECT_NE(dynamic_cast<Derived*>(built), nullptr);
    use(clear, made);
    EXPECT_EQ(calls.back().instance, built);

    // A raw instance accepts nothing but its constructor, and goes away.
    Variant raw2 = derived->GetValue();
    // Any member other than a constructor is refused on a raw instance, and the raw instance is
    // then freed. That is why toObject on raw2 then raises.
    EXPECT_EQ(raised([&] { use(clear, raw2); }),
              QStringLiteral("EInvalidPointer: Object is not constructed"));
    EXPECT_EQ(raised([&] { raw2.toObject(); }), QStringLiteral("EInvalidPointer: Invalid object reference"));

    // A constructor that raises frees the raw instance.
    TfsMethodHelper* failing = derived->AddConstructor(
        QStringLiteral("constructor Open(Path: String)"),
        TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant&) -> Variant {
            throw ScriptError(QStringLiteral("EFOpenError"), QStringLiteral("no"));
        }));
    Variant raw3 = derived->GetValue();
    // When the constructor throws, the error reaches the script and the raw instance is freed as
    // well.
    EXPECT_EQ(raised([&] { use(failing, raw3); }), QStringLiteral("EFOpenError: no"));
    EXPECT_EQ(raised([&] { raw3.toObject(); }), QStringLiteral("EInvalidPointer: Invalid object reference"));

    // A constructor without a call-back yields 0 and frees the raw instance.
    TfsMethodHelper* missing =
        derived->AddConstructor(QStringLiteral("constructor Make"), TfsCallMethodEvent());
    Variant raw4 = derived->GetValue();
    // A constructor with an empty call-back returns 0 and still frees the raw instance.
    EXPECT_EQ(use(missing, raw4).rawInt(), 0);
    EXPECT_FALSE(raised([&] { raw4.toObject(); }).isEmpty());

    // The type cast: TX(obj) yields obj unchanged, then the next use is raw again.
    derived->GetParam(0)->SetValue(made);
    EXPECT_EQ(derived->GetValue().rawInt(), made.rawInt());
    Variant raw5 = derived->GetValue();
    EXPECT_TRUE(raw5.toObject()->isRaw());
    // raw5 was never constructed, so it is cleared here. built was allocated by newInstance and is
    // deleted by hand.
    RawInstance::destroyAll();
    delete built;
}

TEST_F(Classes, ArrayAndStringHelpers) {
    TfsArrayHelper* general = static_cast<TfsArrayHelper*>(script.Find(QStringLiteral("__ArrayHelper")));
    ASSERT_NE(general, nullptr);
    // The general array helper takes three parameters but requires only one, so it can be used
    // with fewer indexes.
    EXPECT_EQ(general->Count(), 3);
    EXPECT_EQ(general->GetNumberOfRequiredParams(), 1);
    TfsVariable holder(QStringLiteral("a"), fvtVariant, QString());
    // The array is two-dimensional with bounds 0..1 by 0..2. Index (1, 2) is the last element, and
    // 3 in the second dimension is out of range.
    holder.SetValue(Variant::createArray({{0, 1}, {0, 2}}));
    general->SetParentRef(&holder);
    general->GetParam(0)->SetValue(Variant(1));
    general->GetParam(1)->SetValue(Variant(2));
    general->SetValue(Variant(QStringLiteral("x")));
    int idx[2] = {1, 2};
    EXPECT_EQ(holder.PValue().arrayElement(idx, 2).rawString(), QStringLiteral("x")); // written in place
    EXPECT_EQ(general->GetValue().rawString(), QStringLiteral("x"));
    general->GetParam(1)->SetValue(Variant(3));
    EXPECT_EQ(raised([&] { general->GetValue(); }).section(u':', 0, 0),
              QStringLiteral("EVariantBadIndexError"));

    // String indexes start at 1, so index 2 of "abc" is "b". Assigning "XY" replaces just that one
    // character with 'X', which gives "aXc".
    auto* chars = static_cast<TfsStringHelper*>(script.Find(QStringLiteral("__StringHelper")));
    TfsVariable s(QStringLiteral("s"), fvtVariant, QString());
    s.SetValue(Variant(QStringLiteral("abc")));
    chars->SetParentRef(&s);
    chars->SetParentValue(s.GetValue());
    chars->GetParam(0)->SetValue(Variant(2));
    EXPECT_EQ(chars->GetValue().rawString(), QStringLiteral("b"));
    chars->SetValue(Variant(QStringLiteral("XY")));
    EXPECT_EQ(s.GetValue().rawString(), QStringLiteral("aXc"));
    // For a three-character string, 0, 4 and -1 are all out of range. The error message includes
    // the bad index.
    for (int bad : {0, 4, -1}) {
        chars->GetParam(0)->SetValue(Variant(bad));
        EXPECT_EQ(raised([&] { chars->GetValue(); }),
                  QStringLiteral("ERangeError: String index out of range (%1)").arg(bad));
    }
    chars->GetParam(0)->SetValue(Variant(1));
    // Assigning an empty string to a single character raises EConvertError, the same rule as for
    // published Char fields.
    EXPECT_EQ(raised([&] { chars->SetValue(Variant(QString())); }).section(u':', 0, 0),
              QStringLiteral("EConvertError"));
}
