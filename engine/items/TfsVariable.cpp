/*
 * Stores variable values converted to their category and gives text variables a QString of their
 * own, so that appending to a text extends it in place and a built-in may take the text over for a
 * var argument.
 */
#include "engine/items/TfsVariable.h"

#include "engine/values/TextAppend.h"

namespace mb {

// Each case returns the value unchanged when it already has the tag the category stores; otherwise
// it builds a new value of that tag.
Variant ConvertToCategory(TfsVarType typ, Variant value) {
    switch (typ) {
    case fvtInt:
        if (value.varType() == varInteger)
            return value;
        return Variant(value.toInt32());
    case fvtBool:
        if (value.isBool())
            return value;
        return Variant(value.toBool());
    case fvtFloat:
        if (value.varType() == varDouble)
            return value;
        return Variant(value.toDouble());
    case fvtString:
        if (value.varType() == varUString)
            return value;
        return Variant(value.toString());
    case fvtInt64:
        if (value.isInt64())
            return value;
        return Variant(static_cast<long long>(value.toInt64()));
    default:
        return value;
    }
}

TfsVariable::TfsVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : TfsCustomVariable(AName, ATyp, ATypeName) {
    FKind = EntityKind::Variable;
    FDirect = &FValue;
}

// A null from the hook means the stored value stands; any other result replaces it for this read
// only.
Variant TfsVariable::hookedValue(const Variant& stored) const {
    Variant v = FOnGetVarValue(FName, FTyp, stored);
    if (v.isNull())
        return stored;
    return v;
}

void TfsVariable::AssignAppended(Variant&& left, const Variant* parts, int count) {
    if (!FIsReadOnly && appendToStored(FValue, left, parts, count))
        return;
    TfsCustomVariable::AssignAppended(std::move(left), parts, count);
}

bool TfsVariable::GiveUpValue(Variant& copy) {
    if (FIsReadOnly || FOnGetVarValue || !FValue.sharesStorageWith(copy))
        return false;
    copy.takeFrom(FValue);
    return true;
}

TfsStringVariable::TfsStringVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : TfsVariable(AName, ATyp, ATypeName) {
    FKind = EntityKind::StringVariable;
    FDirect = nullptr; // the text lives in FStr
}

void TfsStringVariable::SetValue(Variant value) {
    // A text is moved out of the value rather than copied; any other value goes through toString.
    if (value.isString())
        FStr = std::move(value.stringRef());
    else
        FStr = value.toString();
}

void TfsStringVariable::AssignAppended(Variant&& left, const Variant* parts, int count) {
    // Only when FStr is still the text the statement read; otherwise the whole value is assigned
    // through SetValue.
    if (!sameText(FStr, left.rawString())) {
        TfsCustomVariable::AssignAppended(std::move(left), parts, count);
        return;
    }
    // Emptying left first means it no longer shares FStr's storage, so appending need not copy the
    // text.
    left = Variant();
    for (int i = 0; i < count; ++i)
        appendText(FStr, parts[i].rawString());
}

bool TfsStringVariable::GiveUpValue(Variant& copy) {
    if (copy.varType() != varUString || !sameText(FStr, copy.rawString()))
        return false;
    // FStr stays empty until the next assignment; the copy receives the text itself.
    copy = Variant(std::exchange(FStr, QString()));
    return true;
}

TfsTypeVariable::TfsTypeVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : TfsCustomVariable(AName, ATyp, ATypeName) {
    FKind = EntityKind::Type;
}

} // namespace mb
