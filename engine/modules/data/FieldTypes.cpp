/*
 * Maps the field-type ordinals that scripts use to FieldType, and maps each type to the value
 * class that decides how its values are stored and converted. fieldTypeOf guards the range of an
 * ordinal, fieldTypeSupported rejects the types a field cannot be made of, and valueClassOf groups
 * every other type by the kind of value it holds.
 */
#include "engine/modules/data/FieldTypes.h"

namespace mb {

// The structured, nested-data and interface types give false, as does ftUnknown; every other type
// in the enum counts as supported.
bool fieldTypeSupported(FieldType type) {
    switch (type) {
    case FieldType::ftUnknown:
    case FieldType::ftCursor:
    case FieldType::ftADT:
    case FieldType::ftArray:
    case FieldType::ftReference:
    case FieldType::ftDataSet:
    case FieldType::ftInterface:
    case FieldType::ftIDispatch:
        return false;
    default:
        return true;
    }
}

ValueClass valueClassOf(FieldType type) {
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
        return ValueClass::Integer;
    case FieldType::ftLargeint:
        return ValueClass::Largeint;
    case FieldType::ftFloat:
        return ValueClass::Float;
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
        return ValueClass::Currency;
    case FieldType::ftBoolean:
        return ValueClass::Boolean;
    case FieldType::ftDate:
        return ValueClass::Date;
    case FieldType::ftTime:
        return ValueClass::Time;
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
        return ValueClass::DateTime;
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftOraBlob:
        return ValueClass::Bytes;
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftOraClob:
        return ValueClass::Memo;
    case FieldType::ftVariant:
        return ValueClass::Any;
    // The remaining types fall here and are kept as text, among them ftString, ftFixedChar,
    // ftWideString and ftGuid, and also ftUnknown and the unsupported types.
    default:
        return ValueClass::Text;
    }
}

FieldType fieldTypeOf(int ordinal) {
    // Ordinal 3 gives ftInteger, while -1 or 38 (kFieldTypeCount) gives ftUnknown.
    return ordinal >= 0 && ordinal < kFieldTypeCount ? static_cast<FieldType>(ordinal) : FieldType::ftUnknown;
}

} // namespace mb
