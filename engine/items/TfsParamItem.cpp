/*
 * A parameter is read straight from its stored value; appends to its own text happen in place, and
 * a built-in may take that value over.
 */
#include "engine/items/TfsParamItem.h"

namespace mb {

TfsParamItem::TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TfsCustomVariable(AName, ATyp, ATypeName), FDefValue(Variant::null()), FIsOptional(AIsOptional),
      FIsVarParam(AIsVarParam) {
    FKind = EntityKind::Param;
    FDirect = &FValue;
}

void TfsParamItem::AssignAppended(Variant&& left, const Variant* parts, int count) {
    if (!FIsReadOnly && appendToStored(FValue, left, parts, count))
        return;
    TfsCustomVariable::AssignAppended(std::move(left), parts, count);
}

bool TfsParamItem::GiveUpValue(Variant& copy) {
    // Only while the copy still shares the stored text or array; otherwise the caller keeps its
    // own copy.
    if (FIsReadOnly || !FValue.sharesStorageWith(copy))
        return false;
    copy.takeFrom(FValue);
    return true;
}

} // namespace mb
