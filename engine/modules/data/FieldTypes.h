#pragma once

// The field types as scripts number them (TFieldType) and what a field of
// each type holds.

#include <QString>

namespace mb {

enum class FieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

constexpr int kFieldTypeCount = static_cast<int>(FieldType::ftFMTBcd) + 1;

// The kind of value a field stores, which decides its conversions.
enum class ValueClass {
    Text,
    Integer,
    Largeint,
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Bytes,
    Memo,
    Any
};

// Whether a field can be made of the type, and what it stores.
bool fieldTypeSupported(FieldType type);
ValueClass valueClassOf(FieldType type);
// The type an ordinal stands for; an ordinal out of range is ftUnknown.
FieldType fieldTypeOf(int ordinal);

} // namespace mb
