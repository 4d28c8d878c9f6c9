/*
 * Describes the directory list and its items to the script engine and answers script calls on the
 * list. publishItemProperties turns each entry of TDirListItem::publishedProperties into a
 * published property. Its getter and setter convert between the item's QVariant values and script
 * Variants through kindOf, toVariant and fromVariant. The list's members sit in one static table
 * keyed by upper-case name, and CallDirListMethod downcasts the instance and looks the key up
 * there.
 */
#include "runner/api/DirListClasses.h"

#include "engine/modules/core/CoreClasses.h"
#include "engine/objects/HostClass.h"
#include "runner/api/ApiArgs.h"
#include "runner/dirlist/TDirList.h"

namespace mb::api {

namespace {

// DateTime has no engine kind of its own: it maps to Float and is told apart by the TDateTime type
// name set in publishItemProperties.
PropertyKind kindOf(TDirListItem::Property::Kind k) {
    switch (k) {
    case TDirListItem::Property::Kind::String:
        return PropertyKind::String;
    case TDirListItem::Property::Kind::Int64:
        return PropertyKind::Int64;
    case TDirListItem::Property::Kind::Boolean:
        return PropertyKind::Boolean;
    case TDirListItem::Property::Kind::DateTime:
        return PropertyKind::Float;
    }
    return PropertyKind::Variant;
}

Variant toVariant(TDirListItem::Property::Kind k, const QVariant& v) {
    switch (k) {
    case TDirListItem::Property::Kind::String:
        return Variant(v.toString());
    case TDirListItem::Property::Kind::Int64:
        return Variant(static_cast<long long>(v.toLongLong()));
    case TDirListItem::Property::Kind::Boolean:
        return Variant(v.toBool());
    case TDirListItem::Property::Kind::DateTime:
        return Variant::fromDate(v.toDouble());
    }
    return Variant();
}

QVariant fromVariant(TDirListItem::Property::Kind k, const Variant& v) {
    switch (k) {
    case TDirListItem::Property::Kind::String:
        return v.toString();
    case TDirListItem::Property::Kind::Int64:
        return QVariant::fromValue<qint64>(v.toInt64());
    case TDirListItem::Property::Kind::Boolean:
        return v.toBool();
    case TDirListItem::Property::Kind::DateTime:
        return v.toDouble();
    }
    return {};
}

void publishItemProperties(HostClass& cls) {
    for (const TDirListItem::Property& p : TDirListItem::publishedProperties()) {
        PublishedProperty pp;
        pp.name = QString::fromLatin1(p.name);
        pp.kind = kindOf(p.kind);
        // The Boolean test can use the engine kind, but DateTime must be tested on the item's own
        // kind because its engine kind is the shared Float.
        if (pp.kind == PropertyKind::Boolean)
            pp.typeName = QStringLiteral("Boolean");
        else if (p.kind == TDirListItem::Property::Kind::DateTime)
            pp.typeName = QStringLiteral("TDateTime");
        // The closures keep a reference to the entry p, so the list returned by
        // publishedProperties must outlive the class; an object that is not a TDirListItem reads
        // as null.
        pp.get = [&p](ScriptObject& o) {
            auto* item = dynamic_cast<TDirListItem*>(&o);
            return item ? toVariant(p.kind, p.get(*item)) : Variant::null();
        };
        // Read-only entries get no setter, and a write aimed at an object that is not an item is
        // ignored.
        if (p.writable)
            pp.set = [&p](ScriptObject& o, const Variant& v) {
                if (auto* item = dynamic_cast<TDirListItem*>(&o))
                    p.set(*item, fromVariant(p.kind, v));
            };
        cls.publishRaw(std::move(pp));
    }
}

// Guards members called on a null instance, including one left null when CallDirListMethod's
// dynamic_cast finds no TDirList.
TDirList& self(TDirList* list) {
    if (list == nullptr)
        raiseError(ErrorKind::NilObject);
    return *list;
}

} // namespace

const HostClass& dirListItemClass() {
    static const HostClass cls(std::in_place_type<TDirListItem>, QStringLiteral("TDirListItem"),
                               &collectionItemClass(), publishItemProperties);
    return cls;
}

const HostClass& dirListClass() {
    static const HostClass cls(std::in_place_type<TDirList>, QStringLiteral("TDirList"), &collectionClass());
    return cls;
}

const HostMethodTable<TDirList>& dirListMethods() {
    static const HostMethodTable<TDirList> table{
        {"constructor Create", "CREATE",
         [](TDirList*, Variant&) {
             dirListItemClass(); // items report their class from the first one on
             return newScriptObject<TDirList>();
         }},
        {"function AsXML: string", "ASXML", [](TDirList* l, Variant&) { return Variant(self(l).AsXML()); }},
        {"function AsText: string", "ASTEXT",
         [](TDirList* l, Variant&) { return Variant(self(l).AsText()); }},
        {nullptr, "ITEMS.GET", // the default property, registered on its own
         [](TDirList* l, Variant& a) { return Variant::fromObject(&self(l).Items(argInt(a, 0))); }},
    };
    return table;
}

Variant CallDirListMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName,
                          Variant& Params) {
    // dynamic_cast gives nullptr for an instance of another class; CREATE ignores its self
    // argument and still works, while the other members stop in self(). An unknown name yields an
    // empty Variant.
    return dirListMethods().dispatch(dynamic_cast<TDirList*>(Instance), MethodName, Params);
}

} // namespace mb::api
