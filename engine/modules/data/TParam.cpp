/*
 * Implements TParam's typed setters and readers, and the lookup of parameters in TParams by index
 * and by name. Every setter stores the value and sets Bound. set and the SetAs wrappers also fix
 * DataType, SetValue only infers it while it is still ftUnknown, and SetText leaves it as it is.
 * Before converting, the As readers turn a Null or empty value into an empty string, 0, 0.0 or
 * false. TParams owns each parameter through a unique_ptr, so the parameter objects do not move
 * when the vector grows.
 */
#include "engine/modules/data/TParam.h"

#include "engine/modules/data/DataSetErrors.h"
#include "engine/modules/data/FieldValues.h"
#include "engine/values/ScriptError.h"

namespace mb {

void TParam::set(FieldType type, Variant v) {
    DataType = static_cast<int>(type);
    value_ = std::move(v);
    Bound = true;
}

void TParam::SetValue(const Variant& v) {
    // Inference happens only while the type is unknown. After the first typed value, a later
    // SetValue of another kind keeps the earlier type. The tests run in this order and the first
    // match decides.
    if (DataType == static_cast<int>(FieldType::ftUnknown)) {
        if (v.isString())
            DataType = static_cast<int>(FieldType::ftString);
        else if (v.isBool())
            DataType = static_cast<int>(FieldType::ftBoolean);
        else if (v.isDate())
            DataType = static_cast<int>(FieldType::ftDateTime);
        else if (v.isCurrency())
            DataType = static_cast<int>(FieldType::ftCurrency);
        else if (v.isInteger())
            DataType = static_cast<int>(FieldType::ftInteger);
        else if (v.isFloat())
            DataType = static_cast<int>(FieldType::ftFloat);
    }
    // An empty Variant is kept as Null, so Value() hands back Null rather than an empty Variant.
    value_ = v.isEmpty() ? Variant::null() : v;
    Bound = true;
}

void TParam::SetText(const QString& s) {
    value_ = Variant(s);
    Bound = true;
}

QString TParam::AsString() const {
    if (IsNull())
        return QString();
    // Booleans are spelled True or False here instead of going through toString.
    if (value_.isBool())
        return value_.rawBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value_.toString();
}

int TParam::AsInteger() const {
    return IsNull() ? 0 : value_.toInt32();
}

double TParam::AsFloat() const {
    return IsNull() ? 0.0 : value_.toDouble();
}

bool TParam::AsBoolean() const {
    return IsNull() ? false : value_.toBool();
}

double TParam::AsDateTime() const {
    if (IsNull())
        return 0.0;
    // A date held as text is first converted by storedValue as a DateTime and then taken as a
    // double. Any other value is read as its double directly.
    return value_.isString() ? storedValue(ValueClass::DateTime, value_).toDouble() : value_.toDouble();
}

double TParam::AsCurrency() const {
    // toCurrencyScaled gives the amount times 10000. For example, 125000 divided by 10000 gives
    // 12.5.
    return IsNull() ? 0.0 : static_cast<double>(value_.toCurrencyScaled()) / 10000.0;
}

TParam* TParams::Items(int index) const {
    // The index is checked against Count before it is cast to size_t.
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return params_[static_cast<std::size_t>(index)].get();
}

TParam* TParams::FindParam(const QString& name) const {
    // Linear search that ignores case, so "ID" finds "id". With duplicate names the one added
    // first wins.
    for (const auto& p : params_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const {
    TParam* p = FindParam(name);
    if (p == nullptr)
        raiseDataSetError(DataSetError::ParamNotFound, name);
    return *p;
}

TParam& TParams::AddParam(const QString& name) {
    // Duplicate names are not refused, and FindParam keeps returning the earlier one.
    params_.push_back(std::make_unique<TParam>());
    params_.back()->Name = name;
    return *params_.back();
}

} // namespace mb
