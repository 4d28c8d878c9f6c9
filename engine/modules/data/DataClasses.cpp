/*
 * Builds the descriptions of the data-access classes that scripts see: fields and their typed
 * subclasses, field definitions, data source, data set and parameters. Each accessor keeps its
 * HostClass in a function-local static, so it is built on the first call and shared afterwards,
 * and a parent passed as another accessor's result is built before its child. Published properties
 * bind to member pointers of the native classes, while event publishers check the object with
 * dynamic_cast and store the script's handler in the matching slot. fieldClassFor picks, for a
 * FieldType, which of these descriptions a created field should report.
 */
#include "engine/modules/data/DataClasses.h"

#include "engine/classes/TfsCustomEvent.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TField.h"
#include "engine/modules/data/TFieldDefs.h"
#include "engine/modules/data/TFields.h"
#include "engine/modules/data/TParam.h"
#include "engine/objects/ObjectCast.h"

namespace mb {

namespace {

// Index i of this array is published as the event for DataSetEvent(i) in dataSetClass, so the
// names must stay in the order of the enum's values.
const char* const kDataSetEvents[] = {
    "BeforeOpen",   "AfterOpen",   "BeforeClose",  "AfterClose",  "BeforeInsert", "AfterInsert",
    "BeforeEdit",   "AfterEdit",   "BeforePost",   "AfterPost",   "BeforeCancel", "AfterCancel",
    "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll", "OnCalcFields", "OnNewRecord"};
// Adding or removing an enum value without updating the names fails to compile here; a reordering
// of either side is not caught.
static_assert(std::size(kDataSetEvents) == static_cast<std::size_t>(DataSetEvent::Count));

} // namespace

const HostClass& fieldClass() {
    // The in-place type ties the description to the native TField, and componentClass() is passed
    // as its parent, which builds that class first.
    static const HostClass c(
        std::in_place_type<TField>, QStringLiteral("TField"), &componentClass(), [](HostClass& h) {
            h.publish(QStringLiteral("FieldName"), &TField::FieldName);
            h.publish(QStringLiteral("DisplayLabel"), &TField::DisplayLabel);
            h.publish(QStringLiteral("DisplayWidth"), &TField::DisplayWidth);
            // Index is the only property here given both a member and a setter, so assignments
            // from scripts go through SetIndex.
            h.publish(QStringLiteral("Index"), &TField::Index, &TField::SetIndex);
            h.publish(QStringLiteral("ReadOnly"), &TField::ReadOnly);
            h.publish(QStringLiteral("Required"), &TField::Required);
            h.publish(QStringLiteral("Visible"), &TField::Visible);
            // The binder receives any ScriptObject; objects that are not a TField are left
            // untouched and the handler is not stored.
            h.publishEvent(QStringLiteral("OnGetText"), [](ScriptObject& o, TfsCustomEvent* b) {
                if (auto* f = dynamic_cast<TField*>(&o))
                    f->OnGetText.Set(b);
            });
        });
    return c;
}

const HostClass& fieldsClass() {
    // TFields publishes nothing of its own and hangs directly under the root class.
    static const HostClass c(std::in_place_type<TFields>, QStringLiteral("TFields"), &HostClass::root());
    return c;
}

// Generates an accessor for a field subclass that has no native type and publishes nothing: it
// only adds a name and a parent link, so TCurrencyField, for example, reaches TField through
// TFloatField and TNumericField.
#define MB_FIELD_CLASS(fn, name, parent)                                                                     \
    const HostClass& fn() {                                                                                  \
        static const HostClass c(QStringLiteral(name), &parent());                                           \
        return c;                                                                                            \
    }

MB_FIELD_CLASS(stringFieldClass, "TStringField", fieldClass)
MB_FIELD_CLASS(numericFieldClass, "TNumericField", fieldClass)
MB_FIELD_CLASS(integerFieldClass, "TIntegerField", numericFieldClass)
MB_FIELD_CLASS(smallintFieldClass, "TSmallintField", integerFieldClass)
MB_FIELD_CLASS(wordFieldClass, "TWordField", integerFieldClass)
MB_FIELD_CLASS(autoIncFieldClass, "TAutoIncField", integerFieldClass)
MB_FIELD_CLASS(floatFieldClass, "TFloatField", numericFieldClass)
MB_FIELD_CLASS(currencyFieldClass, "TCurrencyField", floatFieldClass)
MB_FIELD_CLASS(booleanFieldClass, "TBooleanField", fieldClass)
MB_FIELD_CLASS(dateTimeFieldClass, "TDateTimeField", fieldClass)
MB_FIELD_CLASS(dateFieldClass, "TDateField", dateTimeFieldClass)
MB_FIELD_CLASS(timeFieldClass, "TTimeField", dateTimeFieldClass)
MB_FIELD_CLASS(binaryFieldClass, "TBinaryField", fieldClass)
MB_FIELD_CLASS(bytesFieldClass, "TBytesField", binaryFieldClass)
MB_FIELD_CLASS(varBytesFieldClass, "TVarBytesField", binaryFieldClass)
MB_FIELD_CLASS(bcdFieldClass, "TBCDField", numericFieldClass)
MB_FIELD_CLASS(blobFieldClass, "TBlobField", fieldClass)
MB_FIELD_CLASS(memoFieldClass, "TMemoField", blobFieldClass)
MB_FIELD_CLASS(graphicFieldClass, "TGraphicField", blobFieldClass)
MB_FIELD_CLASS(largeintFieldClass, "TLargeintField", fieldClass)
MB_FIELD_CLASS(variantFieldClass, "TVariantField", fieldClass)

#undef MB_FIELD_CLASS

const HostClass* fieldClassFor(FieldType type) {
    // The first switch names the types that have a dedicated class; every other type falls through
    // to the second switch, which decides by value class.
    switch (type) {
    case FieldType::ftSmallint:
        return &smallintFieldClass();
    case FieldType::ftInteger:
        return &integerFieldClass();
    case FieldType::ftWord:
        return &wordFieldClass();
    case FieldType::ftAutoInc:
        return &autoIncFieldClass();
    case FieldType::ftBoolean:
        return &booleanFieldClass();
    case FieldType::ftFloat:
        return &floatFieldClass();
    case FieldType::ftCurrency:
        return &currencyFieldClass();
    // Both BCD kinds share TBCDField.
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
        return &bcdFieldClass();
    case FieldType::ftDate:
        return &dateFieldClass();
    case FieldType::ftTime:
        return &timeFieldClass();
    // A time stamp is reported as a plain TDateTimeField.
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
        return &dateTimeFieldClass();
    case FieldType::ftBytes:
        return &bytesFieldClass();
    case FieldType::ftVarBytes:
        return &varBytesFieldClass();
    case FieldType::ftGraphic:
        return &graphicFieldClass();
    case FieldType::ftLargeint:
        return &largeintFieldClass();
    case FieldType::ftVariant:
        return &variantFieldClass();
    default:
        break;
    }
    // Types not listed above are sorted by how their values are stored: memo values give
    // TMemoField, byte values TBlobField, and everything else, string types and unknown types
    // included, TStringField.
    switch (valueClassOf(type)) {
    case ValueClass::Memo:
        return &memoFieldClass();
    case ValueClass::Bytes:
        return &blobFieldClass();
    default:
        return &stringFieldClass();
    }
}

// Field definitions hang under TPersistent rather than TComponent, and every published property
// here has its own setter.
const HostClass& fieldDefClass() {
    static const HostClass c(
        std::in_place_type<TFieldDef>, QStringLiteral("TFieldDef"), &persistentClass(), [](HostClass& h) {
            h.publish(QStringLiteral("Name"), &TFieldDef::Name, &TFieldDef::SetName);
            // DataType is published as an enum under the script type name TFieldType, so scripts
            // read and write it with the ftXxx constants.
            h.publishEnum(QStringLiteral("DataType"), QStringLiteral("TFieldType"), &TFieldDef::DataType,
                          &TFieldDef::SetDataType);
            h.publish(QStringLiteral("Size"), &TFieldDef::Size, &TFieldDef::SetSize);
            h.publish(QStringLiteral("Required"), &TFieldDef::Required, &TFieldDef::SetRequired);
        });
    return c;
}

const HostClass& fieldDefsClass() {
    static const HostClass c(std::in_place_type<TFieldDefs>, QStringLiteral("TFieldDefs"),
                             &HostClass::root());
    return c;
}

const HostClass& dataSourceClass() {
    static const HostClass c(
        std::in_place_type<TDataSource>, QStringLiteral("TDataSource"), &componentClass(), [](HostClass& h) {
            // DataSet is built by hand because its value is an object of another described class:
            // objectClass points at dataSetClass(), which is built on first use if it is not yet.
            PublishedProperty p;
            p.name = QStringLiteral("DataSet");
            p.kind = PropertyKind::Class;
            p.typeName = QStringLiteral("TDataSet");
            p.objectClass = &dataSetClass();
            // The getter gives a null Variant when the object is not a TDataSource; the setter
            // silently ignores such objects and converts the script value with objectAs<TDataSet>
            // before handing it to SetDataSet.
            p.get = [](ScriptObject& o) -> Variant {
                auto* s = dynamic_cast<TDataSource*>(&o);
                return s != nullptr ? Variant::fromObject(s->DataSet()) : Variant::null();
            };
            p.set = [](ScriptObject& o, const Variant& v) {
                if (auto* s = dynamic_cast<TDataSource*>(&o))
                    s->SetDataSet(objectAs<TDataSet>(v.toObject()));
            };
            h.publishRaw(std::move(p));
            h.publish(QStringLiteral("Enabled"), &TDataSource::Enabled, &TDataSource::SetEnabled);
            h.publish(QStringLiteral("AutoEdit"), &TDataSource::AutoEdit);
        });
    return c;
}

const HostClass& dataSetClass() {
    static const HostClass c(
        std::in_place_type<TDataSet>, QStringLiteral("TDataSet"), &componentClass(), [](HostClass& h) {
            // One event per name in kDataSetEvents; each binder captures its DataSetEvent by
            // value, so every event writes to its own slot through eventSlot.
            for (std::size_t i = 0; i < std::size(kDataSetEvents); ++i) {
                const auto e = static_cast<DataSetEvent>(i);
                h.publishEvent(QString::fromLatin1(kDataSetEvents[i]),
                               [e](ScriptObject& o, TfsCustomEvent* b) {
                                   if (auto* ds = dynamic_cast<TDataSet*>(&o))
                                       ds->eventSlot(e).Set(b);
                               });
            }
            // OnFilterRecord is not in kDataSetEvents: its handler goes through SetFilterEvent
            // instead of a notification slot.
            h.publishEvent(QStringLiteral("OnFilterRecord"), [](ScriptObject& o, TfsCustomEvent* b) {
                if (auto* ds = dynamic_cast<TDataSet*>(&o))
                    ds->SetFilterEvent(b);
            });
        });
    return c;
}

const HostClass& paramClass() {
    static const HostClass c(
        std::in_place_type<TParam>, QStringLiteral("TParam"), &persistentClass(), [](HostClass& h) {
            // Name, DataType and ParamType bind only to members; Value is the one property of
            // TParam given a setter, SetValue.
            h.publish(QStringLiteral("Name"), &TParam::Name);
            h.publishEnum(QStringLiteral("DataType"), QStringLiteral("TFieldType"), &TParam::DataType);
            h.publishEnum(QStringLiteral("ParamType"), QStringLiteral("TParamType"), &TParam::ParamType);
            h.publish(QStringLiteral("Value"), &TParam::Value, &TParam::SetValue);
        });
    return c;
}

const HostClass& paramsClass() {
    // TParams publishes nothing of its own; its parent is TPersistent.
    static const HostClass c(std::in_place_type<TParams>, QStringLiteral("TParams"), &persistentClass());
    return c;
}

} // namespace mb
