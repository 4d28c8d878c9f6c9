#pragma once

#include "engine/items/TfsCustomVariable.h"

namespace mb {

// The value converted to what an entity of the category stores: 32-bit
// integer, Boolean, double, text or 64-bit integer; other categories keep the
// value as it is. Conversion errors raise.
Variant ConvertToCategory(TfsVarType typ, Variant value);

// Variables, constants, enumeration values and names, Result of functions,
// the hidden variables of with statements.
class TfsVariable : public TfsCustomVariable {
public:
    TfsVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName);

    Variant GetValue() override {
        if (!FOnGetVarValue)
            return FValue;
        return hookedValue(FValue);
    }
    // Converts to the category and stores, unless read-only.
    void SetValue(Variant value) override;

protected:
    Variant hookedValue(const Variant& stored) const;
};

// Script variables of the categories fvtChar and fvtString: the value lives in
// a QString, so that s := s + t appends in place.
class TfsStringVariable : public TfsVariable {
public:
    TfsStringVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName);

    Variant GetValue() override {
        if (!FOnGetVarValue)
            return Variant(FStr);
        return hookedValue(Variant(FStr));
    }
    // Stores the value as text; does not consult the read-only flag.
    void SetValue(Variant value) override;

    QString& Str() { return FStr; }

private:
    QString FStr;
};

// Type names registered with AddType: the name and its category.
class TfsTypeVariable : public TfsCustomVariable {
public:
    TfsTypeVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName);
};

} // namespace mb
