/*
 * A field reads and writes its own slot of the owning data set's current record. value, OldValue
 * and SetAsVariant pass straight to the data set, and they raise the closed-dataset error once
 * detach has cleared dataSet_. The typed getters turn Null or Empty into the type's zero through
 * orZero. convert shapes an incoming value into the field's stored form, with range and length
 * limits. DisplayText runs an OnGetText handler under the data set's InUse guard, so that the
 * field outlives a handler that frees or reopens the set.
 */
#include "engine/modules/data/TField.h"

#include "engine/modules/data/DataEventBridges.h"
#include "engine/modules/data/DataSetErrors.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/values/ScriptError.h"
#include "shared/text/LosslessUtf8.h"

#include <optional>

namespace mb {

namespace {

// Nulls read as 0, False or ''.
template <class T, class Read> T orZero(const Variant& v, Read read) {
    return v.isEmptyOrNull() ? T{} : read(v);
}

int defaultWidth(FieldType type, int size) {
    switch (valueClassOf(type)) {
    case ValueClass::Text:
        // A text field of size 0 gets a width of 20, and a sized one gets its size.
        return size > 0 ? size : 20;
    case ValueClass::Boolean:
        return 5;
    default:
        return 10;
    }
}

} // namespace

TField::TField(TDataSet& dataSet, int slot, FieldType type, const QString& name, int size, bool required)
    : Required(required), dataSet_(&dataSet), slot_(slot), type_(type), size_(size) {
    FieldName = name;
    Name = name;
    DisplayWidth = defaultWidth(type, size);
}

TField::~TField() = default;

void TField::SetSize(int size) {
    // The check is made only while the set is active; a detached field can still be resized.
    if (dataSet_ != nullptr && dataSet_->Active())
        raiseDataSetError(DataSetError::Open);
    size_ = size;
}

int TField::Index() const {
    return dataSet_ != nullptr ? dataSet_->fieldIndex(this) : -1;
}

void TField::SetIndex(int index) {
    if (dataSet_ != nullptr)
        dataSet_->moveField(this, index);
}

QString TField::DisplayText() {
    // A missing bridge, a bridge of another event type or one without an instance falls back to
    // AsString.
    auto* bridge = dynamic_cast<TfsFieldGetTextEvent*>(OnGetText.Bridge());
    if (bridge == nullptr || bridge->Instance() == nullptr)
        return AsString();
    // The handler may free the data set, and this field with it, or open it
    // with new fields: the field lives on until the handler has returned.
    std::optional<DeferredDestroy::InUse> use;
    if (dataSet_ != nullptr)
        use.emplace(*dataSet_);
    QString text;
    bridge->DoEvent(this, text, true);
    // The guard only delays destruction. If the handler freed the set, or the field was detached,
    // the text is thrown away and InvalidObject is raised.
    if (use && (dataSet_ == nullptr || dataSet_->freed()))
        raiseError(ErrorKind::InvalidObject);
    return text;
}

Variant TField::value() const {
    if (dataSet_ == nullptr)
        raiseDataSetError(DataSetError::Closed);
    return dataSet_->fieldValue(slot_);
}

Variant TField::OldValue() const {
    if (dataSet_ == nullptr)
        raiseDataSetError(DataSetError::Closed);
    return variantOfValue(valueClass(), dataSet_->oldFieldValue(slot_));
}

int TField::AsInteger() const {
    return orZero<int>(value(), [](const Variant& v) { return v.toInt32(); });
}

double TField::AsFloat() const {
    return orZero<double>(value(), [](const Variant& v) { return v.toDouble(); });
}

bool TField::AsBoolean() const {
    return orZero<bool>(value(), [](const Variant& v) { return v.toBool(); });
}

double TField::AsDateTime() const {
    const ValueClass cls = valueClass();
    return orZero<double>(value(), [cls](const Variant& v) {
        // A text-class field holds its date as text, so it is first converted to the DateTime
        // class and then read as a number.
        return isTextClass(cls) ? storedValue(ValueClass::DateTime, v).toDouble() : v.toDouble();
    });
}

double TField::AsCurrency() const {
    return orZero<double>(
        value(), [](const Variant& v) { return static_cast<double>(v.toCurrencyScaled()) / 10000.0; });
}

Variant TField::convert(const Variant& v) const {
    Variant stored = storedValue(valueClass(), v);
    // Null skips the range and length checks.
    if (stored.isNull())
        return stored;
    if (type_ == FieldType::ftSmallint || type_ == FieldType::ftWord) {
        const int low = type_ == FieldType::ftSmallint ? -32768 : 0;
        const int high = type_ == FieldType::ftSmallint ? 32767 : 65535;
        const int i = stored.toInt32();
        // For example, 70000 written to an ftWord raises FieldRange with 70000, the display name,
        // 0 and 65535.
        if (i < low || i > high)
            raiseDataSetError(DataSetError::FieldRange, QString::number(i), DisplayName(),
                              QString::number(low), QString::number(high));
    }
    // Size 0 means no limit; with size 5, "abcdefgh" is stored as "abcde".
    if (valueClass() == ValueClass::Text && size_ > 0 && stored.rawString().size() > size_)
        stored = Variant(stored.rawString().left(size_));
    return stored;
}

QByteArray TField::blobBytes() const {
    const QString text = AsString();
    // A Bytes field maps each character to one byte through Latin-1, while other classes use
    // UTF-8; setBlobBytes decodes the same way.
    return valueClass() == ValueClass::Bytes ? text.toLatin1() : encodeUtf8(text);
}

void TField::setBlobBytes(const QByteArray& bytes) {
    SetAsVariant(
        Variant(valueClass() == ValueClass::Bytes ? QString::fromLatin1(bytes) : decodeUtf8(bytes)));
}

void TField::SetAsVariant(const Variant& v) {
    if (dataSet_ == nullptr)
        raiseDataSetError(DataSetError::Closed);
    // The data set checks the edit or insert state and converts the value.
    dataSet_->setFieldValue(*this, v);
}

} // namespace mb
