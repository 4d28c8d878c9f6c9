/*
 * Implements the helper entities that connect script designators to host members. Property helpers
 * read and write either a published property or the get/set call-backs, with direct accessors as a
 * faster path. Method helpers pass their parameters to a call-back, or to a direct body, and
 * finish two-step construction of raw instances. Event helpers bind script procedures to events,
 * and array and string helpers reach into the previous step's value. Each GetValue or SetValue
 * works on the context fields FParentValue, FParentRef and FProgram. Every member that runs on an
 * object first passes checkedInstance.
 */
#include "engine/classes/TfsHelpers.h"

#include "engine/builtins/MethodHelperArgs.h"
#include "engine/classes/TfsCustomEvent.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/language/Declarations.h"
#include "engine/language/EngineMessages.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"
#include "engine/values/VariantOps.h"

namespace mb {

namespace {

// The object a member is used on, checked: it must exist (unless allowNil),
// be constructed (unless the member is a constructor) and belong to the
// member's class.
ScriptObject* checkedInstance(const Variant& parentValue, const HostClass* classRef, bool constructor) {
    // Without a class reference nothing is checked, and the object, even nullptr, is returned as
    // it is.
    ScriptObject* inst = ObjectOf(parentValue);
    if (classRef == nullptr)
        return inst;
    if (inst == nullptr)
        raiseError(ErrorKind::NilObject);
    // A raw instance rejected here is destroyed before the error is raised, so the caller must not
    // touch it afterwards.
    if (inst->isRaw() && !constructor) {
        RawInstance::destroy(static_cast<RawInstance*>(inst));
        raiseError(ErrorKind::NotConstructed);
    }
    const HostClass* cls = inst->hostClass();
    // A class-less object counts as not descending from classRef.
    if (cls == nullptr || !cls->inheritsFrom(classRef)) {
        if (inst->isRaw())
            RawInstance::destroy(static_cast<RawInstance*>(inst));
        raiseError(ErrorKind::InvalidCast);
    }
    return inst;
}

} // namespace

TfsCustomHelper::TfsCustomHelper(HelperKind kind, const QString& AName, TfsVarType ATyp,
                                 const QString& ATypeName)
    : TfsCustomVariable(AName, ATyp, ATypeName), FHelperKind(kind), FParentValue(Variant::null()) {
    FKind = EntityKind::Helper;
}

// ---- properties -------------------------------------------------------------

TfsPropertyHelper::TfsPropertyHelper(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : TfsCustomHelper(HelperKind::Property, AName, ATyp, ATypeName) {}

Variant TfsPropertyHelper::GetValue() {
    Variant result = Variant::null();
    // On the published path a nil object or an unknown property gives Null instead of raising; the
    // call-back path raises through checkedInstance.
    if (FIsPublished) {
        ScriptObject* inst = ObjectOf(FParentValue);
        if (inst != nullptr) {
            if (inst->isRaw())
                raiseError(ErrorKind::NotConstructed);
            const HostClass* cls = inst->hostClass();
            if (const PublishedProperty* p = cls != nullptr ? cls->findPublished(FName) : nullptr)
                result = p->get(*inst);
        }
    } else if (OnGetValue || OnGetValueNew) {
        ScriptObject* inst = checkedInstance(FParentValue, FClassRef, false);
        // The direct getter comes first, then OnGetValue, then OnGetValueNew. The direct getter is
        // reached only when some call-back exists.
        if (FDirectGet != nullptr)
            result = FDirectGet(inst);
        else if (OnGetValue)
            result = OnGetValue(inst, FClassRef, FUppercaseName);
        else
            result = OnGetValueNew(inst, FClassRef, FUppercaseName, *this);
    }
    return typed(std::move(result));
}

Variant TfsPropertyHelper::GetOn(const Variant& self) {
    // FDirectGet is called without a null test; DirectlyReadable tells when it is set.
    return typed(FDirectGet(checkedInstance(self, FClassRef, false)));
}

Variant TfsPropertyHelper::truthOf(const Variant& result) {
    // Empty, Null and values equal to 0 give False, and any other value gives True: 0 gives False
    // and -1 gives True.
    return Variant(!result.isEmptyOrNull() && varCompare(result, Variant(0)) != 0);
}

void TfsPropertyHelper::SetOn(const Variant& self, const Variant& value) {
    FDirectSet(checkedInstance(self, FClassRef, false), value);
}

namespace {

// Converts a script value into the form that the published property's kind takes, before the
// setter gets it.
Variant publishedValue(const PublishedProperty& p, TfsVarType helperTyp, const Variant& v) {
    // A set constructor gives the union of its elements, whose constants are
    // their bits.
    if (p.kind == PropertyKind::Set && v.isArray()) {
        // Empty and Null elements are skipped: a set constructor holding 1 and 4 gives 5.
        int bits = 0;
        for (int i = 0; i < v.arrayElementCount(); ++i)
            if (const Variant& e = v.arrayFlat(i); !e.isEmptyOrNull())
                bits |= e.toInt32();
        return Variant(bits);
    }
    switch (p.kind) {
    case PropertyKind::Integer:
    case PropertyKind::Enum:
    case PropertyKind::Set:
        // For a Boolean-typed helper over an integer-like property, True is stored as 1 and
        // anything else as 0.
        if (helperTyp == fvtBool)
            return Variant(varEquals(v, Variant(true)) ? 1 : 0);
        return Variant(v.toInt32());
    case PropertyKind::Boolean:
        return Variant(varEquals(v, Variant(true)));
    case PropertyKind::Int64:
        return Variant(static_cast<long long>(v.toInt64()));
    case PropertyKind::Class: {
        // A nil object passes; only a non-nil one must descend from the property's class.
        ScriptObject* o = v.toObject();
        if (o != nullptr && p.objectClass != nullptr &&
            (o->hostClass() == nullptr || !o->hostClass()->inheritsFrom(p.objectClass)))
            raiseError(ErrorKind::InvalidCast);
        return Variant::fromObject(o);
    }
    case PropertyKind::Char: {
        QString s = v.toString();
        if (s.isEmpty())
            raiseError(ErrorKind::EmptyChar);
        // Only the first character is kept, so "abc" stores "a".
        return Variant(QString(s[0]));
    }
    case PropertyKind::Float:
        return Variant(v.toDouble());
    case PropertyKind::String:
        return Variant(v.toString());
    case PropertyKind::Variant:
        return v;
    }
    return v;
}

} // namespace

void TfsPropertyHelper::SetValue(Variant value) {
    // Assigning to a read-only property is ignored without an error.
    if (FIsReadOnly)
        return;
    if (FIsPublished) {
        ScriptObject* inst = ObjectOf(FParentValue);
        // Unlike GetValue, writing through a nil object raises.
        if (inst == nullptr)
            raiseError(ErrorKind::NilObject);
        if (inst->isRaw())
            raiseError(ErrorKind::NotConstructed);
        const HostClass* cls = inst->hostClass();
        const PublishedProperty* p = cls != nullptr ? cls->findPublished(FName) : nullptr;
        // A property that is not published or has no setter ignores the assignment.
        if (p == nullptr || !p->set)
            return;
        p->set(*inst, publishedValue(*p, FTyp, value));
        return;
    }
    // A direct setter without any call-back is not used, and the assignment is dropped.
    if (!OnSetValue && !OnSetValueNew)
        return;
    ScriptObject* inst = checkedInstance(FParentValue, FClassRef, false);
    if (FDirectSet != nullptr)
        FDirectSet(inst, value);
    else if (OnSetValue)
        OnSetValue(inst, FClassRef, FUppercaseName, value);
    else
        OnSetValueNew(inst, FClassRef, FUppercaseName, value, *this);
}

// ---- methods ----------------------------------------------------------------

TfsMethodHelper::TfsMethodHelper(const QString& Syntax, const TfsScript* Script)
    : TfsCustomHelper(HelperKind::Method, QString(), fvtVariant, QString()), FSyntax(Syntax) {
    std::unique_ptr<TfsCustomVariable> decl = ParseMethodDeclaration(Syntax, Script);
    FName = decl->Name();
    FUppercaseName = UpperName(FName);
    FTyp = decl->Typ();
    FTypeName = decl->TypeName();
    FIsMacro = decl->IsMacro();
    FIsProcedure = decl->IsProcedure();
    // Remove shrinks the declaration's list, so item 0 is always the next parameter to move into
    // this helper.
    while (decl->Count() > 0) {
        std::unique_ptr<EngineObject> p = decl->Remove(decl->Item(0));
        Add(std::move(p));
    }
    FIsReadOnly = true;
    // The argument array, bounds 0 to Count-1, is built once and reused by call; a parameterless
    // method gets none.
    if (Count() > 0)
        FVarArray = Variant::createArray(0, Count() - 1);
    FFree = FUppercaseName == QLatin1StringView("FREE");
    FGetName = FUppercaseName + QStringLiteral(".GET");
    FSetName = FUppercaseName + QStringLiteral(".SET");
}

Variant TfsMethodHelper::GetVParam(int index) const {
    // Count itself is the slot of the value being assigned, parked in FSetValue by SetValue. It is
    // tested before the range check, so only indexes past Count raise.
    if (index == Count())
        return FSetValue;
    if (index < 0 || index > Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return GetParam(index)->GetValue();
}

void TfsMethodHelper::SetVParam(int index, const Variant& value) {
    // Here Count is out of range too: the assigned value cannot be written back.
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    GetParam(index)->SetValue(value);
}

Variant TfsMethodHelper::call(ScriptObject* instance) {
    // A direct member body wins over both call-backs and reads the parameters through
    // MethodHelperArgs.
    if (FMemberBody != nullptr) {
        MethodHelperArgs args(*this);
        return FMemberBody(instance, args);
    }
    const QString& name = CallName();
    if (FOnCall) {
        const int n = Count();
        // A parameterless call gets an empty Variant as its arguments.
        if (n == 0) {
            Variant none;
            return FOnCall(instance, FClassRef, name, none);
        }
        // The shared argument array, unless a nested call is using it.
        Variant local;
        // FBusy marks FVarArray as in use. A nested call of the same helper during the call-back
        // fills a fresh local array, so the outer arguments are not overwritten.
        const bool shared = !FBusy;
        Variant& args = shared ? FVarArray : local;
        if (!shared)
            args = Variant::createArray(0, n - 1);
        for (int i = 0; i < n; ++i)
            args.arrayElementRef(&i, 1) = GetParam(i)->GetValue();
        // A nested call also sets FBusy but never clears it; only the outermost call, which owns
        // FVarArray, resets it.
        FBusy = true;
        Variant result;
        try {
            result = FOnCall(instance, FClassRef, name, args);
        } catch (...) {
            // The flag is cleared before the exception passes on, so later calls can use the
            // shared array again.
            if (shared)
                FBusy = false;
            throw;
        }
        if (shared)
            FBusy = false;
        // Only var parameters are copied back, by offset from the low bound. With bounds 0 to 1
        // and three parameters, the third is left unchanged.
        if (args.isArray() && args.arrayDimCount() == 1) {
            const int low = args.arrayLowBound(1);
            const int high = args.arrayHighBound(1);
            for (int i = 0; i < n; ++i) {
                TfsParamItem* p = GetParam(i);
                if (p->IsVarParam() && low + i <= high)
                    p->SetValue(args.arrayElement(low + i));
            }
        }
        return result;
    }
    if (FOnCallNew)
        return FOnCallNew(instance, FClassRef, name, *this);
    // With neither a body nor a call-back, the call yields 0.
    return Variant(0);
}

Variant TfsMethodHelper::GetValue() {
    return invoke(nullptr);
}

Variant TfsMethodHelper::invoke(BuiltinArgs* direct) {
    // The arguments as handed over, for the member body; else the call as
    // the call-backs take it.
    auto run = [&](ScriptObject* instance) {
        // A non-null direct requires FMemberBody, which is not tested here; HasDirectMember tells
        // when it is set.
        return direct != nullptr ? FMemberBody(instance, *direct) : call(instance);
    };
    const bool constructor = IsConstructor();
    // Free on nil does nothing, as the root class's Free does.
    if (FFree && FClassRef != nullptr && ObjectOf(FParentValue) == nullptr)
        return Variant(0);
    ScriptObject* inst = checkedInstance(FParentValue, FClassRef, constructor);
    // A constructed object, or nil for a method without a class, is called plainly.
    if (inst == nullptr || !inst->isRaw())
        return run(inst);

    // Two-step construction: the call-back builds the object, which takes
    // over the raw instance's handle; on any failure the raw instance goes.
    auto* raw = static_cast<RawInstance*>(inst);
    Variant result;
    try {
        // If the construction throws, the raw instance is destroyed so it does not outlive the
        // failed call.
        result = run(raw);
    } catch (...) {
        RawInstance::destroy(raw);
        throw;
    }
    ScriptObject* built = nullptr;
    // The result must be a handle to a different, constructed object; otherwise the raw instance
    // is destroyed and 0 is returned.
    if (result.isHandle())
        built = ObjectHandles::resolve(static_cast<std::uint32_t>(result.rawInt()));
    if (built == nullptr || built == raw || built->isRaw()) {
        RawInstance::destroy(raw);
        return Variant(0);
    }
    // The built object becomes script-owned, and the handle adopt returns, which is the raw
    // instance's, is what the script gets.
    built->setScriptOwned(true);
    return Variant::fromHandle(ObjectHandles::adopt(raw, built));
}

Variant TfsMethodHelper::CallOn(const Variant& self, BuiltinArgs& args) {
    // The same Free short-cut as invoke. FMemberBody is called without a null test.
    if (FFree && FClassRef != nullptr && ObjectOf(self) == nullptr)
        return Variant(0);
    // A raw instance raises here: only a constructor takes one.
    return FMemberBody(checkedInstance(self, FClassRef, false), args);
}

void TfsMethodHelper::SetValue(Variant value) {
    // Only index methods accept an assignment; the rest ignore it.
    if (!FIndexMethod)
        return;
    ScriptObject* inst = checkedInstance(FParentValue, FClassRef, false);
    if (FOnCall) {
        const int n = Count();
        // The array is one slot longer than the parameters. With two parameters the bounds are 0
        // to 2, and the value goes to slot 2 under the name ending ".SET".
        Variant args = Variant::createArray(0, n);
        for (int i = 0; i < n; ++i)
            args.arrayElementRef(&i, 1) = GetParam(i)->GetValue();
        args.arrayElementRef(&n, 1) = std::move(value);
        FOnCall(inst, FClassRef, FSetName, args);
    } else if (FOnCallNew) {
        // The value is parked where GetVParam(Count) finds it. Reset clears it to Null when the
        // call-back returns or throws.
        FSetValue = std::move(value);
        struct Reset {
            Variant& v;
            ~Reset() { v = Variant::null(); }
        } reset{FSetValue};
        FOnCallNew(inst, FClassRef, FSetName, *this);
    }
}

// ---- components and events --------------------------------------------------

TfsComponentHelper::TfsComponentHelper(ScriptObject* Component)
    : TfsCustomHelper(HelperKind::Component, Component->componentName(), fvtClass,
                      Component->hostClass() != nullptr ? Component->hostClass()->name() : QString()),
      FComponent(Component) {
    FIsReadOnly = true;
}

Variant TfsComponentHelper::GetValue() {
    return Variant::fromObject(FComponent);
}

TfsEventHelper::TfsEventHelper(const QString& Name, TfsEventClass AEvent)
    : TfsCustomHelper(HelperKind::Event, Name, fvtString, QString()), FEvent(std::move(AEvent)) {}

void TfsEventHelper::SetValue(Variant value) {
    ScriptObject* inst = checkedInstance(FParentValue, FClassRef, false);
    const HostClass* cls = inst->hostClass();
    const EventProperty* event = cls != nullptr ? cls->findEvent(FName) : nullptr;
    const QString text = value.toString();
    // The text "0" clears the handler, or does nothing when the class does not publish the event.
    if (text == QLatin1StringView("0")) {
        if (event != nullptr)
            event->set(*inst, nullptr);
        return;
    }
    // Any other text must name a procedure of the program. The error is raised even when the event
    // is not published.
    TfsCustomVariable* proc = FProgram != nullptr ? FProgram->Find(text) : nullptr;
    if (proc == nullptr || proc->Kind() != EntityKind::Proc)
        raiseEngineError(EngineMessage::EventHandlerProcedure);
    // An event the instance's class does not publish: nothing is written.
    if (event == nullptr || !FEvent)
        return;
    // FProgram takes ownership of the bridge under an empty name, and the event keeps only the raw
    // pointer. FProgram is non-null here because proc was found through it.
    std::unique_ptr<TfsCustomEvent> bridge = FEvent(inst, static_cast<TfsProcVariable*>(proc));
    TfsCustomEvent* raw = bridge.get();
    FProgram->Add(QString(), std::move(bridge));
    event->set(*inst, raw);
}

// ---- arrays and characters --------------------------------------------------

TfsArrayHelper::TfsArrayHelper(const QString& AName, int DimCount, TfsVarType Typ, const QString& TypeName)
    : TfsCustomHelper(HelperKind::Array, AName, Typ, TypeName) {
    // -1 gives three parameters, the first required and the other two optional; 2 gives two
    // required parameters.
    const int n = DimCount < 0 ? 3 : DimCount;
    for (int i = 0; i < n; ++i) {
        const bool optional = DimCount < 0 && i > 0;
        Add(std::make_unique<TfsParamItem>(QString(), fvtInt, QString(), optional, false));
    }
}

int TfsArrayHelper::Indexes(int out[3], int dims) const {
    // A count outside 1 to 3, or above the number of parameters, yields 0, which the callers treat
    // as no element.
    if (dims < 1 || dims > 3 || dims > Count())
        return 0;
    for (int i = 0; i < dims; ++i)
        out[i] = GetParam(i)->PValue().toInt32();
    return dims;
}

namespace {

// The array a helper works on: the previous entity's stored value, in place;
// the running value when the previous step holds none (a function result).
Variant* arrayOf(TfsCustomHelper& h, Variant& fallback) {
    // A stored array is addressed in place, so writes land in the previous entity. Anything else
    // is copied into fallback.
    if (h.ParentRef() != nullptr && h.ParentRef()->PValue().isArray())
        return &h.ParentRef()->PValue();
    fallback = h.ParentValue();
    return fallback.isArray() ? &fallback : nullptr;
}

} // namespace

// More indexes than the array has dimensions (C++Script writes a[i][j] as
// one list of indexes): the rest go on into the element, an array itself.
int TfsArrayHelper::GivenIndexes(int out[3]) const {
    int n = 0;
    // An omitted index holds Null.
    for (; n < Count() && n < 3 && !GetParam(n)->PValue().isNull(); ++n)
        out[n] = GetParam(n)->PValue().toInt32();
    return n;
}

namespace {

// A character of a text, by its 1-based position.
int characterIndex(const QString& text, int i) {
    // Positions 1 to size are valid: for "abc", 3 maps to 2, while 0 or 4 raise.
    if (i < 1 || i > text.size())
        raiseError(ErrorKind::StringIndex, QString::number(i));
    return i - 1;
}

// The element that the indexes name, level by level; the last index may
// name a character of a text.
Variant nestedElement(const Variant& array, const int* idx, int count) {
    Variant v = array;
    while (count > 0) {
        // A text reached with exactly one index left yields that character.
        if (count == 1 && v.isString()) {
            const QString text = v.toString();
            return Variant(QString(text[characterIndex(text, idx[0])]));
        }
        if (!v.isArray())
            raiseError(ErrorKind::ArrayRequired);
        const int dims = v.arrayDimCount();
        // Fewer indexes left than the level's dimensions raise, for example one index left for a
        // 2-dimensional element.
        if (dims > count)
            raiseError(ErrorKind::ArrayIndex);
        Variant element = v.arrayElement(idx, dims);
        v = std::move(element);
        // Each level uses as many indexes as it has dimensions. Indexes (1, 2, 3) on a
        // 1-dimensional array of 2-dimensional arrays use 1, then 2 and 3.
        idx += dims;
        count -= dims;
    }
    return v;
}

// The same element (or character) replaced by value, in place.
void setNestedElement(Variant& array, const int* idx, int count, Variant value) {
    Variant* v = &array;
    for (;;) {
        if (count == 1 && v->isString()) {
            QString text = v->toString();
            const QString c = value.toString();
            if (c.isEmpty())
                raiseError(ErrorKind::EmptyChar);
            text[characterIndex(text, idx[0])] = c[0];
            *v = Variant::fromString(std::move(text), v->varType());
            return;
        }
        if (!v->isArray())
            raiseError(ErrorKind::ArrayRequired);
        const int dims = v->arrayDimCount();
        if (dims > count)
            raiseError(ErrorKind::ArrayIndex);
        if (dims == count) {
            v->setArrayElement(idx, dims, std::move(value));
            return;
        }
        // A reference into the element, so the inner change lands in the outer array without a
        // copy back.
        v = &v->arrayElementRef(idx, dims);
        idx += dims;
        count -= dims;
    }
}

} // namespace

Variant TfsArrayHelper::GetValue() {
    Variant fallback;
    Variant* a = arrayOf(*this, fallback);
    // A previous value that is no array gives Null instead of an error.
    if (a == nullptr)
        return Variant::null();
    int idx[3];
    const int n = Indexes(idx, a->arrayDimCount());
    if (n == 0)
        return Variant::null();
    int given[3];
    const int count = GivenIndexes(given);
    if (count > n)
        return nestedElement(*a, given, count);
    return a->arrayElement(idx, n);
}

Variant TfsArrayHelper::WithElement(Variant container, Variant value) const {
    // container is taken by value, and the changed copy is returned.
    if (!container.isArray())
        raiseError(ErrorKind::ArrayRequired);
    int idx[3];
    const int n = Indexes(idx, container.arrayDimCount());
    if (n == 0)
        raiseError(ErrorKind::ArrayIndex);
    int given[3];
    const int count = GivenIndexes(given);
    if (count > n)
        setNestedElement(container, given, count, std::move(value));
    else
        container.setArrayElement(idx, n, std::move(value));
    return container;
}

void TfsArrayHelper::SetValue(Variant value) {
    Variant fallback;
    Variant* a = arrayOf(*this, fallback);
    // A write into the fallback copy would be lost, so only an array stored in the previous entity
    // is written.
    if (a == nullptr || a == &fallback)
        return;
    int idx[3];
    const int n = Indexes(idx, a->arrayDimCount());
    if (n == 0)
        return;
    int given[3];
    const int count = GivenIndexes(given);
    if (count > n)
        setNestedElement(*a, given, count, std::move(value));
    else
        a->setArrayElement(idx, n, std::move(value));
}

void TfsArrayHelper::AssignAppended(Variant&& left, const Variant* parts, int count) {
    Variant fallback;
    Variant* a = arrayOf(*this, fallback);
    if (a != nullptr && a != &fallback) {
        // Only arrays of texts or variants are appended in place. If appendToStored declines, the
        // generic assignment follows.
        const std::uint16_t kind = a->arrayElementType();
        int idx[3];
        int given[3];
        const int n = Indexes(idx, a->arrayDimCount());
        // Nested addressing, with more indexes than dimensions, is left to the generic path.
        if (n != 0 && GivenIndexes(given) <= n && (kind == varUString || kind == varVariant) &&
            appendToStored(a->arrayElementRef(idx, n), left, parts, count))
            return;
    }
    TfsCustomVariable::AssignAppended(std::move(left), parts, count);
}

TfsStringHelper::TfsStringHelper()
    : TfsCustomHelper(HelperKind::String, QStringLiteral("__StringHelper"), fvtChar, QString()) {
    Add(std::make_unique<TfsParamItem>(QString(), fvtInt, QString(), false, false));
}

Variant TfsStringHelper::GetValue() {
    const QString s = FParentValue.toString();
    // The previous value is read as text and indexed from 1.
    return Variant(QString(s[characterIndex(s, GetParam(0)->PValue().toInt32())]));
}

Variant TfsStringHelper::WithElement(const Variant& container, const Variant& value) const {
    QString s = container.toString();
    const int at = characterIndex(s, GetParam(0)->PValue().toInt32());
    const QString c = value.toString();
    if (c.isEmpty())
        raiseError(ErrorKind::EmptyChar);
    // Only the first character of value is used.
    s[at] = c[0];
    return Variant(std::move(s));
}

void TfsStringHelper::SetValue(Variant value) {
    Variant changed = WithElement(FParentValue, value);
    // Without a previous entity the changed text is dropped.
    if (FParentRef != nullptr)
        FParentRef->SetValue(std::move(changed));
}

} // namespace mb
