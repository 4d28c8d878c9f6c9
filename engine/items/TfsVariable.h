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
    void SetValue(Variant value) override {
        if (FIsReadOnly)
            return;
        if (storesAsIs(FTyp, value.varType()))
            FValue = std::move(value);
        else
            FValue = ConvertToCategory(FTyp, std::move(value));
    }

    // True when a value of the tag needs no conversion for the category.
    static bool storesAsIs(TfsVarType typ, std::uint16_t tag) {
        switch (typ) {
        case fvtInt:
            return tag == varInteger;
        case fvtBool:
            return tag == varBoolean;
        case fvtFloat:
            return tag == varDouble;
        case fvtString:
            return tag == varUString;
        case fvtInt64:
            return tag == varInt64;
        default:
            return true;
        }
    }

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
