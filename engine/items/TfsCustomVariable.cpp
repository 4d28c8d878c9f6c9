#include "engine/items/TfsCustomVariable.h"

#include "engine/items/TfsParamItem.h"

namespace mb {

QString UpperName(const QString& name) {
    return name.toUpper();
}

TfsCustomVariable::TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : FTyp(ATyp), FName(AName), FUppercaseName(UpperName(AName)), FTypeName(ATypeName),
      FValue(Variant::null()) {}

Variant TfsCustomVariable::GetValue() {
    return FValue;
}

void TfsCustomVariable::SetValue(Variant value) {
    if (!FIsReadOnly)
        FValue = std::move(value);
}

TfsParamItem* TfsCustomVariable::GetParam(int index) const {
    return static_cast<TfsParamItem*>(Item(index));
}

int TfsCustomVariable::GetNumberOfRequiredParams() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!GetParam(i)->IsOptional())
            ++n;
    return n;
}

QString TfsCustomVariable::GetFullTypeName() const {
    switch (FTyp) {
    case fvtInt:
        return QStringLiteral("Integer");
    case fvtBool:
        return QStringLiteral("Boolean");
    case fvtFloat:
        return QStringLiteral("Extended");
    case fvtChar:
        return QStringLiteral("Char");
    case fvtString:
        return QStringLiteral("String");
    case fvtClass:
    case fvtEnum:
        return FTypeName;
    case fvtArray:
        return QStringLiteral("Array");
    case fvtInt64:
        return QStringLiteral("Int64");
    default:
        return QStringLiteral("Variant");
    }
}

} // namespace mb
