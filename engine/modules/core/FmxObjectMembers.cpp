// TFmxObject: registered here, answered by the framework's hooks.
#include "engine/modules/core/CoreMembers.h"
#include "engine/modules/core/TFmxObject.h"

namespace mb {

namespace {

const char* const kHookProps[] = {"PARENT", "INDEX"};

template <int N> Variant hookGet(ScriptObject* o) {
    const FmxObjectHooks& hooks = fmxObjectHooks();
    auto* object = dynamic_cast<TFmxObject*>(o);
    return hooks.get && object != nullptr ? hooks.get(*object, QString::fromLatin1(kHookProps[N]))
                                          : Variant(0);
}

template <int N> void hookSet(ScriptObject* o, const Variant& v) {
    const FmxObjectHooks& hooks = fmxObjectHooks();
    if (auto* object = dynamic_cast<TFmxObject*>(o); hooks.set && object != nullptr)
        hooks.set(*object, QString::fromLatin1(kHookProps[N]), v);
}

const ClassMember kFmxObject[] = {
    method("function Clone(AOwner: TComponent): TFmxObject", nullptr),
    method("procedure CloneChildFromStream(AStream: TStream)", nullptr),
    method("procedure AddObject(AObject: TFmxObject)", nullptr),
    method("procedure InsertObject(Index: Integer; AObject: TFmxObject)", nullptr),
    method("procedure RemoveObject(AObject: TFmxObject)", nullptr),
    method("procedure RemoveObject(Index: Integer)", nullptr),
    method("procedure Exchange(AObject1: TFmxObject; AObject2: TFmxObject)", nullptr),
    method("procedure DeleteChildren()", nullptr),
    method("procedure BringToFront()", nullptr),
    method("procedure SendToBack()", nullptr),
    method("procedure AddObjectsToList(AList: TList)", nullptr),
    method("procedure AddControlsToList(AList: TList)", nullptr),
    method("procedure GetTabOrderList(List: TList; AChildren: Boolean)", nullptr),
    method("procedure LoadFromStream(AStream: TStream)", nullptr),
    method("procedure SaveToStream(Stream: TStream)", nullptr),
    method("procedure LoadFromBinStream(AStream: TStream)", nullptr),
    method("procedure SaveToBinStream(AStream: TStream)", nullptr),
    method("function FindStyleResource(AStyleLookup: string): TFmxObject", nullptr),
    method("procedure UpdateStyle()", nullptr),
    method("procedure StartAnimation(AName: string)", nullptr),
    method("procedure StopAnimation(AName: string)", nullptr),
    method("procedure StartTriggerAnimation(AInstance: TFmxObject; ATrigger: string)", nullptr),
    method("procedure StartTriggerAnimationWait(AInstance: TFmxObject; ATrigger: string)", nullptr),
    method("procedure StopTriggerAnimation(AInstance: TFmxObject)", nullptr),
    method("procedure ApplyTriggerEffect(AInstance: TFmxObject; ATrigger: string)", nullptr),
    method("procedure AnimateFloat(APropertyName: string; NewValue: Single; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           nullptr),
    method("procedure AnimateColor(APropertyName: string; NewValue: TAlphaColor; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           nullptr),
    method("procedure AnimateFloatDelay(APropertyName: string; NewValue: Single; Duration: Single; Delay: "
           "Single; "
           "AType: TAnimationType; AInterpolation: TInterpolationType)",
           nullptr),
    method("procedure AnimateFloatWait(APropertyName: string; NewValue: Single; Duration: Single; AType: "
           "TAnimationType; AInterpolation: TInterpolationType)",
           nullptr),
    method("procedure StopPropertyAnimation(APropertyName: string)", nullptr),
    property("Parent", "TFmxObject", hookGet<0>, hookSet<0>),
    property("Index", "Integer", hookGet<1>, hookSet<1>),
};

} // namespace

std::span<const ClassMember> fmxObjectMembers() {
    return kFmxObject;
}

} // namespace mb
