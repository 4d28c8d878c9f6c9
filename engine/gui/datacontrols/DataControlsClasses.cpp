/*
 * Builds, once each on first call, the script-visible descriptions of the data-aware controls and
 * of the grid's column objects. Each accessor holds a function-local static HostClass made from
 * the C++ type, a script name, a parent description and an optional lambda that publishes
 * properties. Helpers in the anonymous namespace supply the shared sets: the data-source property,
 * the field link and string-list properties. Parents are fetched by calling their accessor, so a
 * parent is built before its child; the lookup list and combo box publish nothing of their own.
 */
#include "engine/gui/datacontrols/DataControlsClasses.h"

#include "engine/gui/datacontrols/TColumn.h"
#include "engine/gui/datacontrols/TDBCheckBox.h"
#include "engine/gui/datacontrols/TDBComboBox.h"
#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/gui/datacontrols/TDBGrid.h"
#include "engine/gui/datacontrols/TDBGridColumns.h"
#include "engine/gui/datacontrols/TDBImage.h"
#include "engine/gui/datacontrols/TDBListBox.h"
#include "engine/gui/datacontrols/TDBLookupComboBox.h"
#include "engine/gui/datacontrols/TDBLookupListBox.h"
#include "engine/gui/datacontrols/TDBMemo.h"
#include "engine/gui/datacontrols/TDBNavigator.h"
#include "engine/gui/datacontrols/TDBRadioGroup.h"
#include "engine/gui/datacontrols/TDBText.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/data/DataClasses.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/objects/ObjectCast.h"

namespace mb {

namespace {

// A data-source property served by a getter and a setter.
template <class T>
void publishSource(HostClass& h, const char* name, TDataSource* (T::*get)() const,
                   void (T::*set)(TDataSource*)) {
    // The property is filled in field by field: kind Class with objectClass set marks it as
    // holding a TDataSource, and the two lambdas convert between the member pointers and Variant
    // values.
    PublishedProperty p;
    p.name = QString::fromLatin1(name);
    p.kind = PropertyKind::Class;
    p.typeName = QStringLiteral("TDataSource");
    p.objectClass = &dataSourceClass();
    p.get = [get](ScriptObject& o) -> Variant {
        // The cast lets one template serve any T: read on an object that is not a T, the property
        // gives Null instead of calling through a wrong pointer.
        T* t = dynamic_cast<T*>(&o);
        return t != nullptr ? Variant::fromObject((t->*get)()) : Variant::null();
    };
    p.set = [set](ScriptObject& o, const Variant& v) {
        // A write to an object that is not a T is dropped without an error; otherwise the value's
        // object is converted with objectAs and passed to the setter.
        if (T* t = dynamic_cast<T*>(&o))
            (t->*set)(objectAs<TDataSource>(v.toObject()));
    };
    h.publishRaw(std::move(p));
}

// DataSource, DataField and (unless it never edits) ReadOnly.
void publishFieldLink(HostClass& h, bool readOnly = true) {
    // DataSource goes through DataControl's own members, so every control built on DataControl
    // shares one getter and setter and the dynamic_cast in publishSource succeeds for each of
    // them.
    publishSource<DataControl>(h, "DataSource", &DataControl::DataSource, &DataControl::SetDataSource);
    h.publish(QStringLiteral("DataField"), &DataControl::DataField, &DataControl::SetDataField);
    // Among the classes here only TDBText passes false, so it has DataSource and DataField only.
    if (readOnly)
        h.publish(QStringLiteral("ReadOnly"), &DataControl::ReadOnly, &DataControl::SetReadOnly);
}

// Publishes the string list as an object of stringsClass reached through the getter's reference;
// no setter is passed.
template <class T, class S> void publishItems(HostClass& h, const char* name, S& (T::*get)() const) {
    h.publishObject(QString::fromLatin1(name), stringsClass(), get);
}

} // namespace

// The static is made on the first call and shared by every later one, and C++ runs its
// initialisation once even with concurrent first calls. componentClass() is called while building
// it, so the parent exists first.
const HostClass& dbEditClass() {
    static const HostClass c(std::in_place_type<TDBEdit>, QStringLiteral("TDBEdit"), &componentClass(),
                             [](HostClass& h) { publishFieldLink(h); });
    return c;
}

const HostClass& dbTextClass() {
    static const HostClass c(std::in_place_type<TDBText>, QStringLiteral("TDBText"), &componentClass(),
                             [](HostClass& h) { publishFieldLink(h, false); });
    return c;
}

const HostClass& dbCheckBoxClass() {
    static const HostClass c(std::in_place_type<TDBCheckBox>, QStringLiteral("TDBCheckBox"),
                             &componentClass(), [](HostClass& h) {
                                 publishFieldLink(h);
                                 h.publish(QStringLiteral("ValueChecked"), &TDBCheckBox::valueChecked,
                                           &TDBCheckBox::SetValueChecked);
                                 h.publish(QStringLiteral("ValueUnchecked"), &TDBCheckBox::valueUnchecked,
                                           &TDBCheckBox::SetValueUnchecked);
                             });
    return c;
}

const HostClass& dbComboBoxClass() {
    static const HostClass c(std::in_place_type<TDBComboBox>, QStringLiteral("TDBComboBox"),
                             &componentClass(), [](HostClass& h) {
                                 publishFieldLink(h);
                                 publishItems(h, "Items", &TDBComboBox::Items);
                             });
    return c;
}

const HostClass& dbListBoxClass() {
    static const HostClass c(std::in_place_type<TDBListBox>, QStringLiteral("TDBListBox"), &componentClass(),
                             [](HostClass& h) {
                                 publishFieldLink(h);
                                 publishItems(h, "Items", &TDBListBox::Items);
                             });
    return c;
}

const HostClass& dbRadioGroupClass() {
    static const HostClass c(std::in_place_type<TDBRadioGroup>, QStringLiteral("TDBRadioGroup"),
                             &componentClass(), [](HostClass& h) {
                                 publishFieldLink(h);
                                 publishItems(h, "Items", &TDBRadioGroup::Items);
                                 // Values is a second string list beside Items, published the same
                                 // way.
                                 publishItems(h, "Values", &TDBRadioGroup::Values);
                             });
    return c;
}

const HostClass& dbMemoClass() {
    static const HostClass c(std::in_place_type<TDBMemo>, QStringLiteral("TDBMemo"), &componentClass(),
                             [](HostClass& h) { publishFieldLink(h); });
    return c;
}

const HostClass& dbImageClass() {
    static const HostClass c(std::in_place_type<TDBImage>, QStringLiteral("TDBImage"), &componentClass(),
                             [](HostClass& h) { publishFieldLink(h); });
    return c;
}

const HostClass& dbNavigatorClass() {
    static const HostClass c(std::in_place_type<TDBNavigator>, QStringLiteral("TDBNavigator"),
                             &componentClass(), [](HostClass& h) {
                                 // The navigator takes only DataSource from the link properties:
                                 // publishFieldLink is not used, so there is no DataField or
                                 // ReadOnly.
                                 publishSource<DataControl>(h, "DataSource", &DataControl::DataSource,
                                                            &DataControl::SetDataSource);
                                 h.publishEnum(QStringLiteral("VisibleButtons"), QStringLiteral("TButtonSet"),
                                               &TDBNavigator::VisibleButtons,
                                               &TDBNavigator::SetVisibleButtons, true);
                             });
    return c;
}

const HostClass& lookupControlClass() {
    static const HostClass c(std::in_place_type<TDBLookupControl>, QStringLiteral("TDBLookupControl"),
                             &componentClass(), [](HostClass& h) {
                                 publishFieldLink(h);
                                 // A second data source for the list, published with
                                 // TDBLookupControl as T, so on a control that is not a lookup
                                 // control it reads Null.
                                 publishSource<TDBLookupControl>(h, "ListSource",
                                                                 &TDBLookupControl::ListSource,
                                                                 &TDBLookupControl::SetListSource);
                                 h.publish(QStringLiteral("ListField"), &TDBLookupControl::ListField,
                                           &TDBLookupControl::SetListField);
                                 h.publish(QStringLiteral("KeyField"), &TDBLookupControl::KeyField,
                                           &TDBLookupControl::SetKeyField);
                             });
    return c;
}

const HostClass& lookupListBoxClass() {
    // No initializer lambda: the list box publishes nothing of its own, and calling
    // lookupControlClass() builds the shared parent before this one.
    static const HostClass c(std::in_place_type<TDBLookupListBox>, QStringLiteral("TDBLookupListBox"),
                             &lookupControlClass());
    return c;
}

const HostClass& lookupComboBoxClass() {
    static const HostClass c(std::in_place_type<TDBLookupComboBox>, QStringLiteral("TDBLookupComboBox"),
                             &lookupControlClass());
    return c;
}

const HostClass& columnTitleClass() {
    // Column titles and columns derive from persistentClass, not componentClass, unlike the
    // controls above.
    static const HostClass c(std::in_place_type<TColumnTitle>, QStringLiteral("TColumnTitle"),
                             &persistentClass(), [](HostClass& h) {
                                 h.publish(QStringLiteral("Caption"), &TColumnTitle::Caption,
                                           &TColumnTitle::SetCaption);
                             });
    return c;
}

const HostClass& columnClass() {
    static const HostClass c(
        std::in_place_type<TColumn>, QStringLiteral("TColumn"), &persistentClass(), [](HostClass& h) {
            h.publish(QStringLiteral("FieldName"), &TColumn::FieldName, &TColumn::SetFieldName);
            // Title is an object property: the column hands out its TColumnTitle through the
            // getter, and that class is fetched here and built on first use.
            h.publishObject(QStringLiteral("Title"), columnTitleClass(), &TColumn::Title);
            h.publish(QStringLiteral("Width"), &TColumn::Width, &TColumn::SetWidth);
            h.publish(QStringLiteral("Visible"), &TColumn::Visible, &TColumn::SetVisible);
            h.publish(QStringLiteral("ReadOnly"), &TColumn::ReadOnly, &TColumn::SetReadOnly);
            h.publishEnum(QStringLiteral("ButtonStyle"), QStringLiteral("TColumnButtonStyle"),
                          &TColumn::buttonStyle, &TColumn::SetButtonStyle);
        });
    return c;
}

const HostClass& dbGridColumnsClass() {
    // Publishes nothing beyond its parent, collectionClass.
    static const HostClass c(std::in_place_type<TDBGridColumns>, QStringLiteral("TDBGridColumns"),
                             &collectionClass());
    return c;
}

const HostClass& dbGridClass() {
    static const HostClass c(
        std::in_place_type<TDBGrid>, QStringLiteral("TDBGrid"), &componentClass(), [](HostClass& h) {
            // The grid, like the navigator, publishes DataSource without DataField; its columns
            // are reached through the Columns object.
            publishSource<DataControl>(h, "DataSource", &DataControl::DataSource,
                                       &DataControl::SetDataSource);
            h.publishObject(QStringLiteral("Columns"), dbGridColumnsClass(), &TDBGrid::Columns);
            h.publishEnum(QStringLiteral("Options"), QStringLiteral("TDBGridOptions"), &TDBGrid::Options,
                          &TDBGrid::SetOptions, true);
        });
    return c;
}

} // namespace mb
