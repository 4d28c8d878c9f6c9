// TFmxObject's members. A call keeps the object busy while it runs (events
// it causes may free it), then raises an event handler's error that the
// call let happen. Styles, effects and named animations do not exist: those
// members do nothing.
#include "engine/modules/core/CoreMembers.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TList.h"
#include "engine/modules/core/TStream.h"

namespace mb {

namespace {

// The object is resolved with self before anything else, then body runs inside frameworkCall; a
// body that returns nothing yields Variant(0), any other result is wrapped in a Variant.
template <class Body> Variant fmxCall(ScriptObject* o, Body body) {
    TFmxObject& f = self<TFmxObject>(o);
    return frameworkCall(o, [&] {
        if constexpr (std::is_void_v<decltype(body(f))>) {
            body(f);
            return Variant(0);
        } else {
            return Variant(body(f));
        }
    });
}

// Still checks through self that o is a TFmxObject, then returns 0; it serves every member that
// does nothing.
Variant nothing(ScriptObject* o, BuiltinArgs&) {
    self<TFmxObject>(o);
    return Variant(0);
}

// The argument is taken as an object; a plain number as the index.
Variant removeObject(ScriptObject* o, BuiltinArgs& a) {
    return fmxCall(o, [&](TFmxObject& f) {
        const Variant v = a.get(0);
        // Only an integer other than 0 that is not a handle is taken as an index; 0, nil and
        // objects all go through argObject to the object form.
        if (!v.isHandle() && v.isInteger() && v.toInt32() != 0)
            f.RemoveObject(v.toInt32());
        else
            f.RemoveObject(argObject<TFmxObject>(a, 0));
    });
}

double argFloat(BuiltinArgs& a, int i) {
    return a.get(i).toDouble();
}

const ClassMember kFmxObject[] = {
    method("function Clone(AOwner: TComponent): TFmxObject",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The owner argument is converted before the framework call begins.
               TComponent* owner = argObject<TComponent>(a, 0);
               return fmxCall(o, [&](TFmxObject& f) {
                   TFmxObject* copy = f.Clone(owner);
                   // The copy is marked script-owned before it is returned as an object value.
                   copy->setScriptOwned(true);
                   return objectValue(copy);
               });
           }),
    // Registered without a branch: the call does nothing.
    method("procedure CloneChildFromStream(AStream: TStream)", nothing),
    method("procedure AddObject(AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The child argument goes through argObject, as in InsertObject and Exchange.
               return fmxCall(o, [&](TFmxObject& f) { f.AddObject(argObject<TFmxObject>(a, 0)); });
           }),
    method("procedure InsertObject(Index: Integer; AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The index is the first argument and the object the second, in the order of the
               // signature.
               return fmxCall(
                   o, [&](TFmxObject& f) { f.InsertObject(argInt(a, 0), argObject<TFmxObject>(a, 1)); });
           }),
    // Registered twice, by object and by index; both arrive under one name.
    method("procedure RemoveObject(AObject: TFmxObject)", removeObject),
    method("procedure RemoveObject(Index: Integer)", removeObject),
    method("procedure Exchange(AObject1: TFmxObject; AObject2: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) {
                   // Both objects are converted with argObject and passed in argument order.
                   f.Exchange(argObject<TFmxObject>(a, 0), argObject<TFmxObject>(a, 1));
               });
           }),
    method(
        "procedure DeleteChildren()",
        [](ScriptObject* o, BuiltinArgs&) { return fmxCall(o, [](TFmxObject& f) { f.DeleteChildren(); }); }),
    method("procedure BringToFront()",
           [](ScriptObject* o, BuiltinArgs&) { return fmxCall(o, [](TFmxObject& f) { f.BringToFront(); }); }),
    method("procedure SendToBack()",
           [](ScriptObject* o, BuiltinArgs&) { return fmxCall(o, [](TFmxObject& f) { f.SendToBack(); }); }),
    method("procedure AddObjectsToList(AList: TList)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The list is converted with argRequired, as in the other list and stream members.
               return fmxCall(o, [&](TFmxObject& f) { f.AddObjectsToList(argRequired<TList>(a, 0)); });
           }),
    method("procedure AddControlsToList(AList: TList)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) { f.AddControlsToList(argRequired<TList>(a, 0)); });
           }),
    method("procedure GetTabOrderList(List: TList; AChildren: Boolean)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The second argument is read as a Boolean with toBool.
               return fmxCall(
                   o, [&](TFmxObject& f) { f.GetTabOrderList(argRequired<TList>(a, 0), a.get(1).toBool()); });
           }),
    method("procedure LoadFromStream(AStream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) { f.LoadFromStream(argRequired<TStream>(a, 0)); });
           }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) { f.SaveToStream(argRequired<TStream>(a, 0)); });
           }),
    method("procedure LoadFromBinStream(AStream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The Bin variant calls the same LoadFromStream, so it reads the same text form as
               // LoadFromStream.
               return fmxCall(o, [&](TFmxObject& f) { f.LoadFromStream(argRequired<TStream>(a, 0)); });
           }),
    method("procedure SaveToBinStream(AStream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Like SaveToStream, this writes the text form, so both save members produce the
               // same bytes.
               return fmxCall(o, [&](TFmxObject& f) { f.SaveToStream(argRequired<TStream>(a, 0)); });
           }),
    method("function FindStyleResource(AStyleLookup: string): TFmxObject", nothing),
    method("procedure UpdateStyle()", nothing),
    method("procedure StartAnimation(AName: string)", nothing),
    method("procedure StopAnimation(AName: string)", nothing),
    method("procedure StartTriggerAnimation(AInstance: TFmxObject; ATrigger: string)", nothing),
    method("procedure StartTriggerAnimationWait(AInstance: TFmxObject; ATrigger: string)", nothing),
    method("procedure StopTriggerAnimation(AInstance: TFmxObject)", nothing),
    method("procedure ApplyTriggerEffect(AInstance: TFmxObject; ATrigger: string)", nothing),
    method("procedure AnimateFloat(APropertyName: string; NewValue: Single; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Only the name, target value and duration are passed; AType and AInterpolation are
               // not read, so the motion is always the linear one of FmxAnimations.
               return fmxCall(
                   o, [&](TFmxObject& f) { f.AnimateFloat(argText(a, 0), argFloat(a, 1), argFloat(a, 2)); });
           }),
    method("procedure AnimateColor(APropertyName: string; NewValue: TAlphaColor; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) {
                   // The colour is read as Int64 and narrowed to 32 bits, so a negative Integer
                   // and a value up to 0xFFFFFFFF give the same bit pattern.
                   f.AnimateColor(argText(a, 0), static_cast<quint32>(a.get(1).toInt64()), argFloat(a, 2));
               });
           }),
    method("procedure AnimateFloatDelay(APropertyName: string; NewValue: Single; Duration: Single; Delay: "
           "Single; "
           "AType: TAnimationType; AInterpolation: TInterpolationType)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) {
                   // The delay is the fourth argument and is passed after the duration.
                   f.AnimateFloat(argText(a, 0), argFloat(a, 1), argFloat(a, 2), argFloat(a, 3));
               });
           }),
    method("procedure AnimateFloatWait(APropertyName: string; NewValue: Single; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return fmxCall(o, [&](TFmxObject& f) {
                   // The same three arguments as AnimateFloat are passed to AnimateFloatWait.
                   f.AnimateFloatWait(argText(a, 0), argFloat(a, 1), argFloat(a, 2));
               });
           }),
    method("procedure StopPropertyAnimation(APropertyName: string)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The name is passed as given; FmxAnimations compares names case-insensitively.
               return fmxCall(o, [&](TFmxObject& f) { f.StopPropertyAnimation(argText(a, 0)); });
           }),
    property(
        "Parent", "TFmxObject", [](ScriptObject* o) { return objectValue(self<TFmxObject>(o).Parent()); },
        [](ScriptObject* o, const Variant& v) {
            // Only the setters run inside fmxCall; the getters read Parent and Index directly from
            // the object.
            fmxCall(o, [&](TFmxObject& f) { f.SetParent(objectAs<TFmxObject>(v.toObject())); });
        }),
    property(
        "Index", "Integer", [](ScriptObject* o) { return Variant(self<TFmxObject>(o).Index()); },
        [](ScriptObject* o, const Variant& v) {
            // The new index is converted with toInt32 before SetIndex.
            fmxCall(o, [&](TFmxObject& f) { f.SetIndex(v.toInt32()); });
        }),
};

} // namespace

std::span<const ClassMember> fmxObjectMembers() {
    // The span refers to the static table, which lives for the whole run.
    return kFmxObject;
}

} // namespace mb
