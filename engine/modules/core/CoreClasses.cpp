/*
 * Defines one HostClass descriptor per core class. Each is a function-local static, built on its
 * first request from its C++ type, its script name, its parent descriptor and, for some, a
 * callback that publishes properties. The parent's function is called in the constructor
 * arguments, so the parents are built first and the chain up to HostClass::root forms on demand in
 * any call order. The rectangle, matrix, point and vector wrappers expose their record's
 * single-precision fields through publishFloat, which turns a field accessor into a float
 * property.
 */
#include "engine/modules/core/CoreClasses.h"

#include "engine/modules/core/TCollection.h"
#include "engine/modules/core/TFileStream.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TList.h"
#include "engine/modules/core/TMemoryStream.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/core/TfsDragObject.h"
#include "engine/modules/core/TfsMatrix.h"
#include "engine/modules/core/TfsPointF.h"
#include "engine/modules/core/TfsRectF.h"
#include "engine/modules/core/TfsVector.h"
#include "engine/xml/TfsXMLDocument.h"

#include <functional>

namespace mb {

namespace {

// A single-precision field of a wrapper's record as a published float.
template <class W> void publishFloat(HostClass& c, const char* name, std::function<float&(W&)> field) {
    // The property is assembled field by field and given to publishRaw, with the accessor
    // supplying the field.
    PublishedProperty p;
    p.name = QString::fromLatin1(name);
    p.kind = PropertyKind::Float;
    // Reading widens the float to double; an object that is not a W reads as the null variant.
    p.get = [field](ScriptObject& o) -> Variant {
        W* w = dynamic_cast<W*>(&o);
        return w != nullptr ? Variant(static_cast<double>(field(*w))) : Variant::null();
    };
    // Writing narrows to float, so 0.1 is stored as 0.100000001490116… and a later read returns
    // that value; an object that is not a W is left untouched.
    p.set = [field](ScriptObject& o, const Variant& v) {
        if (W* w = dynamic_cast<W*>(&o))
            field(*w) = static_cast<float>(v.toDouble());
    };
    c.publishRaw(std::move(p));
}

} // namespace

const HostClass& persistentClass() {
    // The parent argument is evaluated first, so the ancestor exists before this descriptor; C++
    // runs a static's first construction only once, even under concurrent calls.
    static const HostClass c(std::in_place_type<TPersistent>, QStringLiteral("TPersistent"),
                             &HostClass::root());
    return c;
}

const HostClass& collectionItemClass() {
    static const HostClass c(std::in_place_type<TCollectionItem>, QStringLiteral("TCollectionItem"),
                             &persistentClass());
    return c;
}

const HostClass& collectionClass() {
    static const HostClass c(std::in_place_type<TCollection>, QStringLiteral("TCollection"),
                             &persistentClass());
    return c;
}

const HostClass& listClass() {
    // TList hangs directly off the root, not off TPersistent.
    static const HostClass c(std::in_place_type<TList>, QStringLiteral("TList"), &HostClass::root());
    return c;
}

const HostClass& stringsClass() {
    static const HostClass c(std::in_place_type<TStrings>, QStringLiteral("TStrings"), &persistentClass());
    return c;
}

const HostClass& stringListClass() {
    static const HostClass c(std::in_place_type<TStringList>, QStringLiteral("TStringList"), &stringsClass());
    return c;
}

const HostClass& streamClass() {
    static const HostClass c(std::in_place_type<TStream>, QStringLiteral("TStream"), &HostClass::root());
    return c;
}

const HostClass& fileStreamClass() {
    static const HostClass c(std::in_place_type<TFileStream>, QStringLiteral("TFileStream"), &streamClass());
    return c;
}

const HostClass& memoryStreamClass() {
    static const HostClass c(std::in_place_type<TMemoryStream>, QStringLiteral("TMemoryStream"),
                             &streamClass());
    return c;
}

const HostClass& componentClass() {
    // Name and Tag are published from TComponent's own members by member pointer.
    static const HostClass c(std::in_place_type<TComponent>, QStringLiteral("TComponent"), &persistentClass(),
                             [](HostClass& h) {
                                 h.publish(QStringLiteral("Name"), &TComponent::Name);
                                 h.publish(QStringLiteral("Tag"), &TComponent::Tag);
                             });
    return c;
}

const HostClass& rectFClass() {
    static const HostClass c(
        std::in_place_type<TfsRectF>, QStringLiteral("TfsRectF"), &persistentClass(), [](HostClass& h) {
            // Each accessor returns a reference into FRectF, so a write goes through to the
            // wrapped record.
            publishFloat<TfsRectF>(h, "Left", [](TfsRectF& w) -> float& { return w.FRectF.Left; });
            publishFloat<TfsRectF>(h, "Top", [](TfsRectF& w) -> float& { return w.FRectF.Top; });
            publishFloat<TfsRectF>(h, "Right", [](TfsRectF& w) -> float& { return w.FRectF.Right; });
            publishFloat<TfsRectF>(h, "Bottom", [](TfsRectF& w) -> float& { return w.FRectF.Bottom; });
        });
    return c;
}

const HostClass& matrixClass() {
    static const HostClass c(
        std::in_place_type<TfsMatrix>, QStringLiteral("TfsMatrix"), &persistentClass(), [](HostClass& h) {
            // names[r][k] matches m[r][k], so "m23" reads and writes m[1][2].
            static const char* const names[3][3] = {
                {"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    publishFloat<TfsMatrix>(h, names[r][k],
                                            [r, k](TfsMatrix& w) -> float& { return w.FMatrix.m[r][k]; });
        });
    return c;
}

const HostClass& pointFClass() {
    static const HostClass c(
        std::in_place_type<TfsPointF>, QStringLiteral("TfsPointF"), &persistentClass(), [](HostClass& h) {
            // The properties are named pX and pY, not X and Y.
            publishFloat<TfsPointF>(h, "pX", [](TfsPointF& w) -> float& { return w.FPointF.X; });
            publishFloat<TfsPointF>(h, "pY", [](TfsPointF& w) -> float& { return w.FPointF.Y; });
        });
    return c;
}

const HostClass& vectorClass() {
    static const HostClass c(
        std::in_place_type<TfsVector>, QStringLiteral("TfsVector"), &persistentClass(), [](HostClass& h) {
            publishFloat<TfsVector>(h, "pX", [](TfsVector& w) -> float& { return w.FVector.X; });
            publishFloat<TfsVector>(h, "pY", [](TfsVector& w) -> float& { return w.FVector.Y; });
            publishFloat<TfsVector>(h, "pW", [](TfsVector& w) -> float& { return w.FVector.W; });
        });
    return c;
}

const HostClass& fmxObjectClass() {
    static const HostClass c(std::in_place_type<TFmxObject>, QStringLiteral("TFmxObject"), &componentClass(),
                             [](HostClass& h) {
                                 // Two string members of TFmxObject published by member pointer.
                                 h.publish(QStringLiteral("BindingName"), &TFmxObject::BindingName);
                                 h.publish(QStringLiteral("StyleName"), &TFmxObject::StyleName);
                             });
    return c;
}

const HostClass& dragObjectClass() {
    static const HostClass c(
        std::in_place_type<TfsDragObject>, QStringLiteral("TfsDragObject"), &persistentClass(),
        [](HostClass& h) {
            // Source is an object property typed by the root class and Files one typed by
            // TStrings; calling stringsClass() here builds that descriptor if it does not exist
            // yet.
            h.publishObject(QStringLiteral("Source"), HostClass::root(), &TfsDragObject::Source);
            h.publish(QStringLiteral("Data"), &TfsDragObject::Data);
            h.publishObject(QStringLiteral("Files"), stringsClass(), &TfsDragObject::Files);
        });
    return c;
}

const HostClass& xmlItemClass() {
    // The XML element and document descend straight from the root.
    static const HostClass c(std::in_place_type<TfsXMLItem>, QStringLiteral("TfsXMLItem"),
                             &HostClass::root());
    return c;
}

const HostClass& xmlDocumentClass() {
    static const HostClass c(std::in_place_type<TfsXMLDocument>, QStringLiteral("TfsXMLDocument"),
                             &HostClass::root());
    return c;
}

} // namespace mb
