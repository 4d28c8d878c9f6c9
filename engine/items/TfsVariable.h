#pragma once

#include "engine/items/TfsCustomVariable.h"

#include <iterator>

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
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;
    bool GiveUpValue(Variant& copy) override;

    // True when a value of the tag needs no conversion for the category.
    static bool storesAsIs(TfsVarType typ, std::uint16_t tag) {
        // The one tag a category stores as it is, by category; kAnyTag for
        // the categories that take every value.
        constexpr std::uint16_t kAnyTag = 0xFFFF;
        static constexpr std::uint16_t kTags[] = {
            varInteger, // fvtInt
            varBoolean, // fvtBool
            varDouble,  // fvtFloat
            kAnyTag,    // fvtChar
            varUString, // fvtString
            kAnyTag,    // fvtClass
            kAnyTag,    // fvtArray
            kAnyTag,    // fvtVariant
            kAnyTag,    // fvtEnum
            kAnyTag,    // fvtConstructor
            varInt64,   // fvtInt64
        };
        static_assert(fvtInt64 == 10 && std::size(kTags) == 11);
        if (typ >= std::size(kTags))
            return true;
        const std::uint16_t wanted = kTags[typ];
        return wanted == tag || wanted == kAnyTag;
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
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;
    bool GiveUpValue(Variant& copy) override;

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
