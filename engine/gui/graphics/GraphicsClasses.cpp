/*
 * Builds the script-side class descriptions for the graphics types, each with its parent and the
 * properties it publishes. Each function makes its HostClass once, in a function-local static, on
 * its first call. Classes refer to their parents and to owned sub-objects by calling those
 * functions, so a class's dependencies are built before it. Properties that need a custom reading
 * are published raw, with getters and setters that cast the script object themselves.
 */
#include "engine/gui/graphics/GraphicsClasses.h"

#include "engine/gui/graphics/GraphicsObjects.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/gui/graphics/TPathData.h"
#include "engine/modules/core/CoreClasses.h"

namespace mb {

namespace {

// A class with nothing published.
template <class T> const HostClass& plain(const char* name, const HostClass& parent) {
    // One static per T: the name and parent given on the first call for a type are the ones kept.
    static const HostClass c(std::in_place_type<T>, QString::fromLatin1(name), &parent);
    return c;
}

} // namespace

const HostClass& fontClass() {
    static const HostClass c(std::in_place_type<TFont>, QStringLiteral("TFont"), &persistentClass(),
                             [](HostClass& h) {
                                 h.publish(QStringLiteral("Family"), &TFont::Family, &TFont::SetFamily);
                                 h.publish(QStringLiteral("Size"), &TFont::Size, &TFont::SetSize);
                                 // Style is published as a set, with its own typed getter and
                                 // setter.
                                 PublishedProperty style;
                                 style.name = QStringLiteral("Style");
                                 style.kind = PropertyKind::Set;
                                 style.typeName = QStringLiteral("TFontStyles");
                                 // When the object is not a TFont, the getter reads null and the
                                 // setter ignores the write.
                                 style.get = [](ScriptObject& o) -> Variant {
                                     auto* f = dynamic_cast<TFont*>(&o);
                                     return f ? Variant(f->Style()) : Variant::null();
                                 };
                                 style.set = [](ScriptObject& o, const Variant& v) {
                                     if (auto* f = dynamic_cast<TFont*>(&o))
                                         f->SetStyle(v.toInt32());
                                 };
                                 h.publishRaw(std::move(style));
                             });
    return c;
}

const HostClass& gradientPointClass() {
    static const HostClass c(std::in_place_type<TGradientPoint>, QStringLiteral("TGradientPoint"),
                             &collectionItemClass(), [](HostClass& h) {
                                 PublishedProperty colour;
                                 colour.name = QStringLiteral("Color");
                                 // The kind is Int64, but the value read is the signed reading of
                                 // the 32-bit colour: 0xFF0000FF reads as -16776961.
                                 colour.kind = PropertyKind::Int64;
                                 colour.typeName = QStringLiteral("TAlphaColor");
                                 colour.get = [](ScriptObject& o) -> Variant {
                                     auto* p = dynamic_cast<TGradientPoint*>(&o);
                                     return p ? Variant(static_cast<long long>(static_cast<qint32>(p->Color)))
                                              : Variant::null();
                                 };
                                 colour.set = [](ScriptObject& o, const Variant& v) {
                                     if (auto* p = dynamic_cast<TGradientPoint*>(&o))
                                         p->Color = static_cast<quint32>(v.toInt64());
                                 };
                                 h.publishRaw(std::move(colour));
                                 h.publish(QStringLiteral("Offset"), &TGradientPoint::Offset);
                             });
    return c;
}

const HostClass& gradientPointsClass() {
    return plain<TGradientPoints>("TGradientPoints", collectionClass());
}

const HostClass& gradientClass() {
    static const HostClass c(
        std::in_place_type<TGradient>, QStringLiteral("TGradient"), &persistentClass(), [](HostClass& h) {
            h.publishEnum(QStringLiteral("Style"), QStringLiteral("TGradientStyle"), &TGradient::Style);
            // Points is published as an owned sub-object of class TGradientPoints.
            publishOwned(h, QStringLiteral("Points"), gradientPointsClass(), &TGradient::Points);
        });
    return c;
}

const HostClass& brushBitmapClass() {
    static const HostClass c(
        std::in_place_type<TBrushBitmap>, QStringLiteral("TBrushBitmap"), &persistentClass(),
        [](HostClass& h) {
            // A brush bitmap's Bitmap is owned and described by bitmapClass.
            publishOwned(h, QStringLiteral("Bitmap"), bitmapClass(), &TBrushBitmap::Bitmap);
            h.publishEnum(QStringLiteral("WrapMode"), QStringLiteral("TWrapMode"), &TBrushBitmap::WrapMode);
        });
    return c;
}

const HostClass& brushResourceClass() {
    return plain<TBrushResource>("TBrushResource", persistentClass());
}

const HostClass& brushGrabClass() {
    return plain<TBrushGrab>("TBrushGrab", persistentClass());
}

const HostClass& lineMetricInfoClass() {
    // TLineMetricInfo derives directly from the root class rather than from TPersistent, and
    // publishes nothing.
    return plain<TLineMetricInfo>("TLineMetricInfo", HostClass::root());
}

const HostClass& brushClass() {
    static const HostClass c(
        std::in_place_type<TBrush>, QStringLiteral("TBrush"), &persistentClass(), [](HostClass& h) {
            // Kind goes through SetKind instead of a plain field, so a write reaches TBrush's
            // setter.
            PublishedProperty kind;
            kind.name = QStringLiteral("Kind");
            kind.kind = PropertyKind::Enum;
            kind.typeName = QStringLiteral("TBrushKind");
            kind.get = [](ScriptObject& o) -> Variant {
                auto* b = dynamic_cast<TBrush*>(&o);
                return b ? Variant(b->Kind()) : Variant::null();
            };
            kind.set = [](ScriptObject& o, const Variant& v) {
                if (auto* b = dynamic_cast<TBrush*>(&o))
                    b->SetKind(v.toInt32());
            };
            h.publishRaw(std::move(kind));
            // Color goes through publishColour with TBrush's getter and setter.
            publishColour(h, QStringLiteral("Color"), &TBrush::Color, &TBrush::SetColor);
            publishOwned(h, QStringLiteral("Gradient"), gradientClass(), &TBrush::Gradient);
            publishOwned(h, QStringLiteral("Bitmap"), brushBitmapClass(), &TBrush::Bitmap);
        });
    return c;
}

const HostClass& canvasSaveStateClass() {
    return plain<TCanvasSaveState>("TCanvasSaveState", persistentClass());
}

const HostClass& canvasClass() {
    // Canvases come from bitmaps and controls; a script cannot make one.
    return plain<TCanvas>("TCanvas", persistentClass());
}

const HostClass& bitmapClass() {
    return plain<TBitmap>("TBitmap", persistentClass());
}

const HostClass& splineClass() {
    // TSpline also derives from the root class and publishes nothing.
    return plain<TSpline>("TSpline", HostClass::root());
}

const HostClass& boundsClass() {
    static const HostClass c(std::in_place_type<TBounds>, QStringLiteral("TBounds"), &persistentClass(),
                             [](HostClass& h) {
                                 // The four edges are published as plain fields with no setter
                                 // function, read and written directly.
                                 h.publish(QStringLiteral("Left"), &TBounds::Left);
                                 h.publish(QStringLiteral("Top"), &TBounds::Top);
                                 h.publish(QStringLiteral("Right"), &TBounds::Right);
                                 h.publish(QStringLiteral("Bottom"), &TBounds::Bottom);
                             });
    return c;
}

const HostClass& transformClass() {
    return plain<TTransform>("TTransform", persistentClass());
}

const HostClass& bitmapCodecClass() {
    return plain<TBitmapCodec>("TBitmapCodec", persistentClass());
}

const HostClass& pathDataClass() {
    static const HostClass c(
        std::in_place_type<TPathData>, QStringLiteral("TPathData"), &persistentClass(),
        [](HostClass& h) { h.publish(QStringLiteral("Data"), &TPathData::Data, &TPathData::SetData); });
    return c;
}

} // namespace mb
