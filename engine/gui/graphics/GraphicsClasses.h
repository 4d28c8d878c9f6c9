#pragma once

// The graphics classes as scripts see them, with their published
// properties: colours are Int64 properties that read signed and take the low
// 32 bits of what is written; an owned object property (a brush's gradient,
// a brush bitmap's bitmap) copies what is assigned to it.

#include "engine/modules/core/TPersistent.h"
#include "engine/objects/HostClass.h"
#include "engine/values/ScriptError.h"

namespace mb {

const HostClass& fontClass();            // TFont: Family, Size, Style
const HostClass& gradientPointClass();   // TGradientPoint: Color, Offset
const HostClass& gradientPointsClass();  // TGradientPoints
const HostClass& gradientClass();        // TGradient: Style, Points
const HostClass& brushBitmapClass();     // TBrushBitmap: Bitmap, WrapMode
const HostClass& brushResourceClass();   // TBrushResource
const HostClass& brushGrabClass();       // TBrushGrab
const HostClass& lineMetricInfoClass();  // TLineMetricInfo
const HostClass& brushClass();           // TBrush: Kind, Color, Gradient, Bitmap
const HostClass& canvasSaveStateClass(); // TCanvasSaveState
const HostClass& canvasClass();          // TCanvas
const HostClass& bitmapClass();          // TBitmap
const HostClass& splineClass();          // TSpline
const HostClass& boundsClass();          // TBounds: Left, Top, Right, Bottom
const HostClass& transformClass();       // TTransform
const HostClass& bitmapCodecClass();     // TBitmapCodec
const HostClass& pathDataClass();        // TPathData: Data

// Publishing helpers the controls use too.
// A colour property over a getter and a setter of the ARGB value.
template <class T>
void publishColour(HostClass& h, const QString& name, quint32 (T::*get)() const, void (T::*set)(quint32)) {
    PublishedProperty p;
    p.name = name;
    p.kind = PropertyKind::Int64;
    p.typeName = QStringLiteral("TAlphaColor");
    p.get = [get](ScriptObject& o) -> Variant {
        T* t = dynamic_cast<T*>(&o);
        return t ? Variant(static_cast<long long>(static_cast<qint32>((t->*get)()))) : Variant::null();
    };
    p.set = [set](ScriptObject& o, const Variant& v) {
        if (T* t = dynamic_cast<T*>(&o))
            (t->*set)(static_cast<quint32>(v.toInt64()));
    };
    h.publishRaw(std::move(p));
}

// An object the instance owns, published under a name: reading gives it,
// assigning copies the assigned object into it (nil or another class raises).
template <class T, class U>
void publishOwned(HostClass& h, const QString& name, const HostClass& cls, U& (T::*get)() const) {
    PublishedProperty p;
    p.name = name;
    p.kind = PropertyKind::Class;
    p.typeName = cls.name();
    p.objectClass = &cls;
    p.get = [get](ScriptObject& o) -> Variant {
        T* t = dynamic_cast<T*>(&o);
        return t ? Variant::fromObject(&(t->*get)()) : Variant::null();
    };
    p.set = [get](ScriptObject& o, const Variant& v) {
        T* t = dynamic_cast<T*>(&o);
        if (t == nullptr)
            return;
        auto* source = dynamic_cast<TPersistent*>(v.toObject());
        if (source == nullptr)
            raiseError(ErrorKind::NilObject);
        (t->*get)().Assign(source);
    };
    h.publishRaw(std::move(p));
}

} // namespace mb
