#pragma once

#include "engine/modules/core/TPersistent.h"
#include "engine/modules/data/FieldTypes.h"
#include "engine/values/Variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace mb {

// A query parameter: a name, a type, a direction and a value. Writing a
// typed value sets the type and binds the parameter; a Null reads as 0,
// False or ''.
class TParam : public TPersistent {
public:
    QString Name;
    int DataType = 0;  // TFieldType
    int ParamType = 0; // TParamType
    bool Bound = false;

    const Variant& Value() const { return value_; }
    void SetValue(const Variant& v);
    void Clear() { value_ = Variant::null(); }
    bool IsNull() const { return value_.isEmptyOrNull(); }

    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // Dates and times as they are held, with whatever parts they have.
    double AsDateTime() const;
    double AsCurrency() const;

    void SetAsString(const QString& s) { set(FieldType::ftString, Variant(s)); }
    void SetAsInteger(int i) { set(FieldType::ftInteger, Variant(i)); }
    void SetAsFloat(double d) { set(FieldType::ftFloat, Variant(d)); }
    void SetAsBoolean(bool b) { set(FieldType::ftBoolean, Variant(b)); }
    void SetAsCurrency(double d) { set(FieldType::ftCurrency, Variant::fromCurrency(d)); }
    void SetAsDateTime(double d) { set(FieldType::ftDateTime, Variant::fromDate(d)); }
    void SetAsDate(double d) { set(FieldType::ftDate, Variant::fromDate(d)); }
    void SetAsTime(double d) { set(FieldType::ftTime, Variant::fromDate(d)); }
    // The value as text, keeping the type.
    void SetText(const QString& s);

private:
    void set(FieldType type, Variant v);
    Variant value_ = Variant::null();
};

// A list of parameters. Scripts have no call that adds to one, so a
// script's list stays empty.
class TParams : public TPersistent {
public:
    int Count() const { return static_cast<int>(params_.size()); }
    // Raises "List index out of bounds" outside 0..Count-1.
    TParam* Items(int index) const;
    TParam* FindParam(const QString& name) const;
    // Raises "Parameter '%s' not found".
    TParam& ParamByName(const QString& name) const;
    TParam& AddParam(const QString& name);

private:
    std::vector<std::unique_ptr<TParam>> params_;
};

} // namespace mb
