#pragma once

#include "engine/events/TfsEventSlot.h"
#include "engine/modules/core/TComponent.h"
#include "engine/modules/data/FieldTypes.h"
#include "engine/modules/data/FieldValues.h"
#include "engine/values/Variant.h"

#include <QString>

namespace mb {

class TDataSet;

// One field of a data set: a column of its records, read and written in the
// data set's current record. The data set makes and owns its fields; they
// are freed when it is, or when it opens with changed definitions.
//
// Reads of a closed data set raise "Cannot perform this operation on a
// closed dataset"; writes outside edit or insert "Dataset not in edit or
// insert mode". A Null reads as 0, False or ''.
class TField : public TComponent {
public:
    TField(TDataSet& dataSet, int slot, FieldType type, const QString& name, int size, bool required);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    // Where the field's value sits in a record (its definition's position).
    int slot() const { return slot_; }
    FieldType DataType() const { return type_; }
    ValueClass valueClass() const { return valueClassOf(type_); }

    QString FieldName;
    QString DisplayLabel;
    int DisplayWidth = 10;
    bool ReadOnly = false;
    bool Required = false;
    bool Visible = true;

    int Size() const { return size_; }
    // Raises "Cannot perform this operation on an open dataset" while open.
    void SetSize(int size);
    // The position in the data set's Fields; writing one moves the field.
    int Index() const;
    void SetIndex(int index);

    QString DisplayName() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }
    // OnGetText's text when a handler is bound, else AsString.
    QString DisplayText();

    // The stored value of the current record (Null for none).
    Variant value() const;
    bool IsNull() const { return value().isNull(); }
    // The value the record had when the edit began (Null while inserting).
    Variant OldValue() const;

    QString AsString() const { return textOfValue(valueClass(), value()); }
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    double AsCurrency() const;
    Variant AsVariant() const { return variantOfValue(valueClass(), value()); }

    // Every write converts to the field's value class and goes through the
    // data set's edit buffer.
    void SetAsVariant(const Variant& v);
    void SetAsString(const QString& s) { SetAsVariant(Variant(s)); }
    void SetAsInteger(int i) { SetAsVariant(Variant(i)); }
    void SetAsFloat(double d) { SetAsVariant(Variant(d)); }
    void SetAsBoolean(bool b) { SetAsVariant(Variant(b)); }
    void SetAsDateTime(double d) { SetAsVariant(Variant::fromDate(d)); }
    void SetAsCurrency(double d) { SetAsVariant(Variant::fromCurrency(d)); }
    void Clear() { SetAsVariant(Variant::null()); }
    // A BLOB's bytes (a memo's text in UTF-8) and writing them.
    QByteArray blobBytes() const;
    void setBlobBytes(const QByteArray& bytes);

    // The value converted as this field stores it, with the range check of
    // the small integer types.
    Variant convert(const Variant& v) const;

    TfsEventSlot OnGetText;

    // The data set lets go of the field (when it goes first).
    void detach() { dataSet_ = nullptr; }

private:
    TDataSet* dataSet_;
    int slot_;
    FieldType type_;
    int size_;
};

} // namespace mb
